#pragma once
// The document frame of the viewer: an embedded, editable view of a document kept in
// the library. It fetches the address into a working copy, has the office kit (in a
// helper process of its own) load it, paints its tiles and forwards keyboard and
// mouse. Failures are shown in the frame; a document that brings the kit down leaves
// the program running.

#include "base/Outcome.h"
#include "viewer/document/SaveBackTarget.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class Prompter;

class DocumentFrame : public QWidget
{
    Q_OBJECT

public:
    // Opens a working copy in the desktop's default application; false when it could not.
    using Opener = std::function<bool(const QUrl &)>;

    explicit DocumentFrame(QWidget *parent = nullptr);
    ~DocumentFrame() override;

    // Fetches into a working copy, loads, paints; failures are shown in the frame.
    void load(const QUrl &address);
    // "保存": checks that the account owns the file, saves the working copy in the
    // document's own format and writes it back through the store under the kept name.
    // A failure is shown through the prompter (and returned); a success shows nothing.
    Status saveBack(const SaveBackTarget &target);

    // Every question and failure message goes through it; must be set before use.
    void setPrompter(Prompter *prompter);
    // Defaults to the desktop's own (QDesktopServices).
    void setOpener(Opener opener);
    // A control of the window that lies over the frame's bottom edge (the save button): the
    // document and its scroll bars end above it, wherever the window puts it.
    void keepClearOf(QWidget *control);

    QUrl address() const;
    // The text the frame shows instead of a document (empty while one is shown).
    QString statusText() const;
    bool isShowingDocument() const;
    // The teacher changed the document since it opened or was last saved back; closing
    // the frame now loses those changes.
    bool hasUnsavedChanges() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

signals:
    // The document's first tiles are painted.
    void shown();
    // Fetching, loading or the kit failed; the message is what the frame shows.
    void failed(const QString &message);
    // The teacher changed the document (a key that edits reached the kit).
    void edited();

private:
    void fetched(const Status &result);
    void showText(const QString &text);
    void fail(const QString &text);
    void offerElsewhere(const QString &text);
    void askOpenElsewhere(const QString &text);
    void makeRoom();

    struct Private;
    std::unique_ptr<Private> d;
};
