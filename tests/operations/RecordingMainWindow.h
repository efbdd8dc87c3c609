#pragma once
// Test double of the main window as the operations see it: holds the state a test
// sets, records what the operations do to the window, and runs a transfer on the
// calling thread. A test may cancel a transfer, or break something, from the
// progress callback, and may act right after the transfer ends.

#include "operations/MainWindowPort.h"

#include <QEventLoop>
#include <QStringList>

#include <atomic>
#include <thread>

class RecordingMainWindow final : public MainWindowPort
{
public:
    std::optional<SelectedNode> node;
    QString clickedNodePath;
    QString currentFolderName;
    QString current; // the selected file
    QString note = QStringLiteral("目录或资料备注");
    QString keyword;

    // What happened to the window, in order: "minimize", "maximize", "showBusy",
    // "hideBusy", "transfer", "reload(clear)", "reload(keep)", "avatar <path>".
    QStringList calls;
    // Every line the busy window was given above its progress, in order.
    QStringList steps;
    // Called with each progress report; set `cancel` to cancel the transfer.
    std::function<void(qint64 done, qint64 total, std::atomic<bool> &cancel)> onProgress;
    std::function<void()> afterTransfer;
    // Runs each short store call on a thread of its own, as the real window does; called
    // there first with the call's number (0 for the first) when set.
    bool quietOffThread = false;
    // Runs a transfer on a thread of its own while this thread's event loop runs, as the real
    // window does, so timers of the operation fire meanwhile.
    bool loopDuringTransfer = false;
    std::function<void(int call)> beforeQuiet;
    int quietCalls = 0;

    // Selects a folder node the way a click does: node, path and folder name.
    void clickFolder(qint64 iad, const QString &text, const QString &path)
    {
        node = SelectedNode{text, iad};
        clickedNodePath = path;
        currentFolderName = text;
    }

    std::optional<SelectedNode> selectedNode() const override { return node; }
    QString ClickedNodePath() const override { return clickedNodePath; }
    QString CurrentFolderName() const override { return currentFolderName; }
    QString currentText() const override { return current; }
    QString text1() const override { return note; }
    void setText1(const QString &text) override { note = text; }
    QString text2() const override { return keyword; }

    void minimize() override { calls << QStringLiteral("minimize"); }
    void maximize() override { calls << QStringLiteral("maximize"); }
    void showBusy() override { calls << QStringLiteral("showBusy"); }
    void hideBusy() override { calls << QStringLiteral("hideBusy"); }
    void setBusyStep(const QString &step) override { steps << step; }

    Status runTransfer(const std::function<Status(const TransferControl &)> &job) override
    {
        calls << QStringLiteral("transfer");
        std::atomic<bool> cancel{false};
        TransferControl control;
        control.cancel = &cancel;
        control.progress = [this, &cancel](qint64 done, qint64 total) {
            if (onProgress)
                onProgress(done, total, cancel);
        };
        Status result;
        if (loopDuringTransfer) {
            QEventLoop loop;
            std::thread worker([&] {
                result = job(control);
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
            loop.exec();
            worker.join();
        } else {
            result = job(control);
        }
        if (afterTransfer)
            afterTransfer();
        return result;
    }

    void runQuietly(const std::function<void()> &call) override
    {
        const int number = quietCalls++;
        auto run = [this, &call, number] {
            if (beforeQuiet)
                beforeQuiet(number);
            call();
        };
        if (!quietOffThread) {
            run();
            return;
        }
        std::thread worker(run);
        worker.join();
    }

    void reloadFolderTree(bool clearFirst) override
    {
        calls << (clearFirst ? QStringLiteral("reload(clear)") : QStringLiteral("reload(keep)"));
    }
    void showAvatar(const QString &path) override { calls << QStringLiteral("avatar ") + path; }
};
