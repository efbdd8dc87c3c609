#include "viewer/ReelpaneSlot.h"

#include "viewer/ComponentNotice.h"
#include "videoctl/host/ComponentFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace {

Outcome<QWidget *> createControl(QWidget *parent)
{
    auto control = ComponentFactory::createControl(ReelpaneSlot::ProgId, parent);
    if (control)
        return control;
    // Not registered (or registered where it no longer is): register the library that ships
    // beside the program; the bare name lets the loader add prefix and suffix.
    const QString library = QDir(QCoreApplication::applicationDirPath()).filePath(u"Reelkit"_s);
    if (const Status registered = ComponentFactory::registerLibrary(library); !registered)
        return registered.failure();
    return ComponentFactory::createControl(ReelpaneSlot::ProgId, parent);
}

} // namespace

ReelpaneSlot::ReelpaneSlot(QWidget *parent) : QWidget(parent), m_notice(new ComponentNotice(this))
{
    setObjectName(u"Reelpane1"_s);
}

ReelpaneSlot::~ReelpaneSlot()
{
    // the control takes its full-screen window with it
    delete m_control;
}

void ReelpaneSlot::PlayMovie(const QUrl &address)
{
    if (!m_control) {
        const auto created = createControl(this);
        if (!created) {
            m_notice->showText(u"无法播放视频：%1"_s.arg(created.message()));
            return;
        }
        m_control = created.value();
        m_control->setGeometry(rect());
        m_control->show();
    }
    QMetaObject::invokeMethod(m_control, "PlayMovie",
                              Q_ARG(QString, address.toString(QUrl::FullyEncoded)));
}

QString ReelpaneSlot::noticeText() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

void ReelpaneSlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_control)
        m_control->setGeometry(rect());
    m_notice->setGeometry(rect());
}
