// The main window as the operations see it.

#include "shell/ui/Formwl.h"

#include "shell/ui/FolderTreeItem.h"
#include "shell/ui/ForBar.h"
#include "shell/ui/TransferRunner.h"
#include "store/StoreError.h"
#include "store/StoreMessages.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTreeWidget>

std::optional<SelectedNode> Formwl::selectedNode() const
{
    auto *item = dynamic_cast<FolderTreeItem *>(TV->currentItem());
    if (!item)
        return std::nullopt;
    return SelectedNode{item->text(0), item->iad()};
}

QString Formwl::text1() const
{
    return Text1->text();
}

void Formwl::setText1(const QString &text)
{
    Text1->setText(text);
}

void Formwl::focusText1()
{
    if (m_closing)
        return;
    Text1->setFocus(Qt::OtherFocusReason);
    Text1->selectAll(); // a hint typed as text is replaced by the first key
}

QString Formwl::text2() const
{
    return Text2->text();
}

void Formwl::minimize()
{
    if (!m_closing)
        showMinimized();
}

void Formwl::maximize()
{
    if (!m_closing)
        showMaximized();
}

void Formwl::showBusy()
{
    if (m_closing)
        return;
    if (!m_bar) {
        // A window of its own, not a child: it must show while the main window is
        // minimised. It deletes itself when closed; the main window closes it.
        m_bar = new ForBar();
        m_bar->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Centred on the screen: the main window is usually minimised meanwhile.
    m_bar->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_bar->move(screen->availableGeometry().center() - m_bar->rect().center());
    m_bar->show();
    m_bar->raise();
}

void Formwl::setBusyStep(const QString &step)
{
    if (m_bar)
        m_bar->setStep(step);
}

void Formwl::hideBusy()
{
    if (m_bar)
        m_bar->close();
    m_bar = nullptr;
}

Status Formwl::runTransfer(const std::function<Status(const TransferControl &)> &job)
{
    if (m_closing)
        return storeFailure(StoreError::Cancelled, StoreMessages::cancelled());
    m_transferRunning = true;
    const Status result = TransferRunner::run(job, m_bar);
    m_transferRunning = false;
    return result;
}

void Formwl::runQuietly(const std::function<void()> &call)
{
    m_transferRunning = true;
    (void)TransferRunner::run(
        [&call](const TransferControl &) -> Status {
            call();
            return {};
        },
        nullptr);
    m_transferRunning = false;
}

void Formwl::reloadFolderTree(bool clearFirst)
{
    if (clearFirst)
        clearFolderTree();
    LoadFolderTree();
}

void Formwl::showAvatar(const QString &path)
{
    QPixmap avatar;
    if (avatar.load(path))
        Image3->setPixmap(avatar);
}
