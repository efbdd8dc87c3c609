#include "utilities/ui/FrmUpDate.h"

#include "base/PromptAsker.h"
#include "base/Prompter.h"
#include "utilities/ui/UtilityTexts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FrmUpDate::FrmUpDate(UpdateDownload::Options options, Prompter &prompter, QWidget *parent)
    : QWidget(parent, Qt::Window), m_prompter(prompter)
{
    setObjectName(u"FrmUpDate"_s);
    setWindowTitle(u"在线升级"_s);
    // The window frees itself once closed, so whoever keeps a pointer to it needs a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    Label1 = new QLabel(this);
    Label1->setObjectName(u"Label1"_s);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setRange(0, 100);
    auto *box = new QVBoxLayout(this);
    box->addWidget(Label1);
    box->addWidget(ProgressBar1);
    resize(360, 90);

    // The worker is a child of the window and goes with it. Its signals are connected before load
    // can start it, so no early stage is missed.
    m_download = new UpdateDownload(std::move(options), this);
    connect(m_download, &UpdateDownload::stageReached, this, &FrmUpDate::onStage);
    connect(m_download, &UpdateDownload::progressed, this, &FrmUpDate::showProgress);
    connect(m_download, &UpdateDownload::finished, this, &FrmUpDate::onFinished);
}

void FrmUpDate::load()
{
    // One request per window: m_started is never reset, so another try after a failure needs a new
    // window.
    if (m_started)
        return;
    m_started = true;
    const int dpi = logicalDpiX();
    // A twip is 1/1440 inch: at 96 dpi, 5500 gives 366 pixels (the fraction is dropped) and 3000
    // gives 200.
    move(LeftTwips * dpi / 1440, TopTwips * dpi / 1440);
    ProgressBar1->setValue(0);
    Label1->clear();
    m_download->start();
    Label1->setText(u"请等待..."_s);
}

// State 8 and unknown numbers give an empty text, and onStage then leaves the previous text
// standing.
QString FrmUpDate::stageText(int state)
{
    switch (state) {
    case 1: return u"正在查找服务器..."_s;
    case 2: return u"已经找到服务器"_s;
    case 3: return u"正在联系服务器"_s;
    case 4: return u"已经连接到服务器"_s;
    case 5: return u"正在发送请求..."_s;
    case 6: return u"成功发送请求"_s;
    case 7: return u"正在接收回应..."_s;
    case 9: return u"正在断开连接..."_s;
    case 10: return u"已经断开连接"_s;
    default: return {};
    }
}

void FrmUpDate::onStage(int state)
{
    const QString text = stageText(state);
    if (!text.isEmpty())
        Label1->setText(text);
}

// With 512 of 2048 bytes received, the label shows 512 and 25%, and the bar moves to 25. Until a
// positive length is known, the stage text stays and the division is avoided.
void FrmUpDate::showProgress()
{
    const qint64 received = m_download->takeProgress();
    const qint64 expected = m_download->expectedLength();
    if (expected <= 0)
        return;
    // Bytes really received; the download never takes more than announced.
    const int percent = int(std::min<qint64>(100, received * 100 / expected));
    Label1->setText(u"已下载 "_s + QString::number(received) + u" 字节 ("_s + QString::number(percent)
                    + u"%)"_s);
    ProgressBar1->setValue(percent);
}

void FrmUpDate::onFinished(UpdateDownload::Result result)
{
    const PromptAsker asker(m_prompter, this);
    auto say = [this](const QString &text, MessageIcon icon) {
        m_prompter.message(text, UtilityTexts::updateTitle(), MessageButtons::Ok, icon);
    };
    if (result == UpdateDownload::Result::Completed) {
        showProgress();
        say(u"升级完成，您可以解压升级包替换原程序"_s, MessageIcon::Information);
        close();
        return;
    }
    const QString reason = failureText(result);
    if (reason.isEmpty())
        return; // cancelled: the window is closing
    // The window stays open behind the message: it says the update did not happen, and no
    // bar is left standing at its last stage.
    Label1->setText(u"升级没有完成："_s + reason);
    ProgressBar1->reset();
    say(reason, MessageIcon::Warning);
}

QString FrmUpDate::failureText(UpdateDownload::Result result)
{
    switch (result) {
    case UpdateDownload::Result::NoLength: return u"ERROR!"_s;
    case UpdateDownload::Result::ZeroLength: return u"读取远程数据出错"_s;
    case UpdateDownload::Result::CommunicationError: return u"与服务器通信出错"_s;
    case UpdateDownload::Result::CouldNotWrite: return u"无法写入升级包，请检查程序文件夹的权限！"_s;
    case UpdateDownload::Result::Completed:
    case UpdateDownload::Result::Cancelled: break;
    }
    return {};
}

void FrmUpDate::closeEvent(QCloseEvent *event)
{
    // The worker stops at its next chunk; its temporary file goes with it.
    m_download->cancel();
    QWidget::closeEvent(event);
}
