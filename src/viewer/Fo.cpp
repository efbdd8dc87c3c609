/*
 * Shows one stored file in a window by starting one of four components and hiding the rest. The
 * constructor derives the kind from the file name, builds the widgets and ends in load(), which
 * resolves the address and starts the chosen component. FramerControl1 exists only for the
 * document kind, so save() and closeEvent() take a null pointer to mean that there is nothing to
 * save. The save button and the question on closing both go through save().
 */
#include "viewer/Fo.h"

#include "base/PromptAsker.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "viewer/ComponentNotice.h"
#include "viewer/ReelpaneSlot.h"
#include "viewer/core/FileAddress.h"
#include "viewer/core/FoLayout.h"
#include "viewer/document/DocumentFrame.h"
#include "viewer/flash/FlashPlayer.h"
#include "viewer/media/MediaPane.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

Fo::Fo(const ViewerContext &context, const QString &fileName, QWidget *parent)
    : QWidget(parent, Qt::Window), m_context(context), m_fileName(fileName),
      m_kindKey(ViewerKind::kindKey(fileName)), m_component(ViewerKind::componentFor(m_kindKey))
{
    setObjectName(u"Fo"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Caption);
    // The window is still hidden, so Qt holds the resize event back until it is shown. resizeEvent
    // uses Command1 and m_notice unchecked and relies on both being made by then.
    resize(800, 600);

    // Every component lies over the whole client area; the heavy parts of each are made
    // only when it is started.
    Reelpane1 = new ReelpaneSlot(this);
    Picture2 = new QWidget(this);
    Picture2->setObjectName(u"Picture2"_s);
    ShockwaveFlash1 = new FlashPlayer(Picture2);
    Picture1 = new QWidget(this);
    Picture1->setObjectName(u"Picture1"_s);
    WindowsMediaPlayer1 = new MediaPane(this);
    Command1 = new QPushButton(u"保存"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setFont(QFont(u"宋体"_s));
    Command1->resize(Command1->sizeHint());
    Command1->raise();
    m_notice = new ComponentNotice(this);
    // FoLayout names controls by text, and resizeEvent finds them here under their objectName; a
    // control whose name matches no layout step is not placed.
    for (QWidget *control : std::initializer_list<QWidget *>{Reelpane1, WindowsMediaPlayer1, Picture2,
                                                            ShockwaveFlash1, Picture1, Command1})
        m_placed.insert(control->objectName(), control);
    connect(Command1, &QPushButton::clicked, this, &Fo::save);

    load();
}

Fo::~Fo() = default;

// isVisible also needs the window itself to be shown, so the text is empty before that even if
// load() has set a message.
QString Fo::noticeText() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

// When the name gives no address, m_address stays invalid, which makes save() return early. The
// component is still chosen and the others hidden, but nothing is loaded into it.
void Fo::load()
{
    const QString base = m_context.settings ? m_context.settings->UploadBaseUrl : QString();
    const Outcome<QUrl> address = FileAddress::of(base, m_fileName);
    if (address)
        m_address = address.value();
    else
        m_notice->showText(address.message());

    // the component first, then the others hidden in this order
    switch (m_component) {
    case ViewerComponent::VideoControl:
        if (address)
            Reelpane1->PlayMovie(m_address);
        WindowsMediaPlayer1->hide();
        Picture2->hide();
        Picture1->hide();
        Command1->hide();
        break;
    case ViewerComponent::FlashPlayer:
        if (address)
            ShockwaveFlash1->setMovie(m_address);
        WindowsMediaPlayer1->hide();
        Reelpane1->hide();
        Picture1->hide();
        Command1->hide();
        break;
    case ViewerComponent::DocumentFrame:
        // Made only in this case, after the constructor has filled m_placed, so it has to be added
        // there itself. Command1 is left visible here, while the other three cases hide it.
        FramerControl1 = new DocumentFrame(Picture1);
        FramerControl1->setObjectName(u"FramerControl1"_s);
        m_placed.insert(FramerControl1->objectName(), FramerControl1);
        FramerControl1->setPrompter(m_context.prompter);
        // the button lies over the frame's corner: the scroll bars end above it
        FramerControl1->keepClearOf(Command1);
        connect(FramerControl1, &DocumentFrame::edited, this, [this] { setWindowTitle(DocumentCaption); });
        if (address)
            FramerControl1->load(m_address);
        setWindowTitle(DocumentCaption);
        Reelpane1->hide();
        Picture2->hide();
        WindowsMediaPlayer1->hide();
        break;
    case ViewerComponent::MediaPlayer:
        if (address)
            WindowsMediaPlayer1->setURL(m_address);
        Reelpane1->hide();
        Picture2->hide();
        Picture1->hide();
        Command1->hide();
        break;
    }
}

Status Fo::save()
{
    if (!FramerControl1 || !m_address.isValid())
        return {};
    SaveBackTarget target;
    target.settings = m_context.settings;
    target.connection = m_context.connection;
    target.store = m_context.store;
    target.account = m_context.settings ? m_context.settings->AccountName : QString();
    // the name this window was opened with, whatever the main window shows now
    target.fileName = m_fileName;
    // the frame shows its own failures
    const QPointer<Fo> alive(this); // the window may be closed while the save runs
    const Status saved = FramerControl1->saveBack(target);
    // The caption is touched only if the window outlived the save: closing deletes it, because of
    // WA_DeleteOnClose. The status is a local copy and can be returned either way.
    if (saved && alive)
        setWindowTitle(SavedCaption);
    return saved;
}

void Fo::closeEvent(QCloseEvent *event)
{
    // save() runs only for the answer Yes. Cancel, or Yes with a failed save, keeps the window
    // open; No, or Yes with a save that worked, lets it close.
    if (FramerControl1 && FramerControl1->hasUnsavedChanges() && m_context.prompter) {
        const PromptAsker asker(*m_context.prompter, this);
        const MessageAnswer answer = m_context.prompter->message(
            u"“%1”已经修改，是否保存到资料库？"_s.arg(m_fileName), Caption,
            MessageButtons::YesNoCancel, MessageIcon::Question);
        // a failed save has said why and keeps the window, with the edits, open
        if (answer == MessageAnswer::Cancel || (answer == MessageAnswer::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

void Fo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A name that is not in m_placed and a control already destroyed both give null and are
    // skipped. The notice is no layout step and gets the whole client area below.
    for (const FoPlacement &step : FoLayout::arrange(event->size(), Command1->size()))
        if (QWidget *control = m_placed.value(step.control))
            control->setGeometry(step.geometry);
    m_notice->setGeometry(rect());
}
