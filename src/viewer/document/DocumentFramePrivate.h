#pragma once
// The document frame's state, shared by its loading and its saving halves.

#include "viewer/document/DocumentCanvas.h"
#include "viewer/document/DocumentFrame.h"
#include "viewer/document/OfficeKit.h"
#include "viewer/document/WorkingCopy.h"

#include <QDesktopServices>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <QPointer>

#include <memory>

class DocumentFetch;

struct DocumentFrame::Private
{
    enum class Phase { Empty, Fetching, Loading, Shown, Failed, Elsewhere };
    // The title of the frame's own questions and messages.
    static inline const QString Caption = QStringLiteral("vossfelArdune");

    const QObject *frame = nullptr;
    OfficeKit *kit = nullptr;
    DocumentCanvas *canvas = nullptr;
    QLabel *message = nullptr;
    QStackedLayout *stack = nullptr;
    QVBoxLayout *room = nullptr; // holds the stack, clear of the window's control
    DocumentFetch *fetch = nullptr;
    Prompter *prompter = nullptr;
    Opener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    QPointer<QWidget> clearOf; // the control the frame keeps its document clear of

    Phase phase = Phase::Empty;
    QUrl address;
    QString name;
    QString statusText;
    std::unique_ptr<WorkingCopy> copy;
    bool saving = false;
    bool unsaved = false; // keys that edit went to the kit since it loaded or saved back
    quint32 loading = 0; // the kit's request number of the document on its way

    bool ours() const { return kit->owner() == frame; }
};
