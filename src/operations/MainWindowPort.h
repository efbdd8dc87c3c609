#pragma once
// What the library operations see of the main window: its state (selected node,
// last clicked path and folder, the selected file, the two text boxes) and the few
// things they do to it (minimise and maximise, the busy window, a transfer run
// off the window thread, the tree reload, the grid's listing again, the avatar).
// The operations know no window class.

#include "base/Outcome.h"
#include "store/TransferControl.h"

#include <QString>

#include <functional>
#include <optional>

struct SelectedNode
{
    QString text;
    qint64 iad = 0; // from the node's key "k_" + iad; 0 for the account's root node
    bool isRoot() const { return iad == 0; }
};

class MainWindowPort
{
public:
    virtual ~MainWindowPort() = default;

    // The node selected in the tree now, if any.
    virtual std::optional<SelectedNode> selectedNode() const = 0;
    virtual QString ClickedNodePath() const = 0;
    virtual QString CurrentFolderName() const = 0;
    // The selected file: the name of the grid row last clicked; empty after a listing.
    virtual QString currentText() const = 0;
    virtual QString text1() const = 0; // note box
    virtual void setText1(const QString &text) = 0;
    virtual QString text2() const = 0; // keyword box

    virtual void minimize() = 0;
    virtual void maximize() = 0;

    // The busy window ForBar.
    virtual void showBusy() = 0;
    virtual void hideBusy() = 0;
    // A line on the busy window above the progress (which file of a batch); empty clears it.
    virtual void setBusyStep(const QString &step) { (void)step; }
    // Runs a transfer off the window thread; the busy window shows its progress and
    // offers to cancel it; returns when it has ended, the window painting meanwhile.
    virtual Status runTransfer(const std::function<Status(const TransferControl &)> &job) = 0;
    // Runs a short store call (log in, exists, delete, rename) off the window thread
    // without progress, so a server that does not answer cannot freeze the window.
    virtual void runQuietly(const std::function<void()> &call) { call(); }

    // Reloads the folder tree; clearFirst rebuilds it from scratch.
    virtual void reloadFolderTree(bool clearFirst) = 0;
    // Lists again what the grid lists, after a change that succeeded, so it shows what is
    // there; the row named `keepSelected` (a renamed file) stays the selected file. A
    // listed folder that is no longer in the tree is listed no more.
    virtual void relistCurrentFolder(const QString &keepSelected) { (void)keepSelected; }
    // Puts the keyboard's focus into the note box, where a name is to be typed.
    virtual void focusText1() {}
    // Shows the picture file as the account's avatar.
    virtual void showAvatar(const QString &path) = 0;
};
