/*
 * Takes a document from its address to the screen: load() fetches it into a working copy,
 * fetched() hands the copy to the kit, and the kit's answer brings the canvas to the front or a
 * message in its place. The phase records how far this has come, and late answers are checked
 * against it. The kit is shared, so a frame acts on its signals only while it is the owner. A
 * document the kit cannot show is offered to another program instead.
 */
#include "viewer/document/DocumentFrame.h"

#include "viewer/document/DocumentFramePrivate.h"

#include "base/PromptAsker.h"
#include "base/Prompter.h"
#include "viewer/document/DocumentCanvas.h"
#include "viewer/document/DocumentFetch.h"
#include "viewer/document/DocumentKind.h"
#include "viewer/document/DocumentMessages.h"

#include <QEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The message page is added first and so is the one in front until a document is loaded. Frames
// connect to the same shared kit, which is why each handler begins by asking ours().
DocumentFrame::DocumentFrame(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->frame = this;
    d->kit = &OfficeKit::shared();
    d->canvas = new DocumentCanvas(*d->kit, this);
    d->message = new QLabel(this);
    d->message->setAlignment(Qt::AlignCenter);
    d->message->setWordWrap(true);
    d->message->setMargin(24);
    // the stack gives its pages its whole rectangle, margins or not; room is made round it
    d->room = new QVBoxLayout(this);
    d->room->setContentsMargins(0, 0, 0, 0);
    d->stack = new QStackedLayout;
    d->room->addLayout(d->stack);
    d->stack->addWidget(d->message);
    d->stack->addWidget(d->canvas);
    d->fetch = new DocumentFetch(this);
    connect(d->fetch, &DocumentFetch::finished, this, &DocumentFrame::fetched);

    OfficeKit *kit = d->kit;
    // Heeded only while loading, as no other phase waits for the kit to start.
    connect(kit, &OfficeKit::unavailable, this, [this](OfficeKit::Lack lack) {
        if (d->ours() && d->phase == Private::Phase::Loading)
            offerElsewhere(lack == OfficeKit::Lack::Helper ? DocumentMessages::helperNotStarted()
                                                           : DocumentMessages::kitMissing());
    });
    connect(kit, &OfficeKit::loaded, this, [this](quint32 request, const LoadedDocument &document) {
        // An earlier document of this frame may still answer; only the last one counts.
        if (!d->ours() || d->phase != Private::Phase::Loading || request != d->loading)
            return;
        d->phase = Private::Phase::Shown;
        d->unsaved = false;
        d->statusText.clear();
        d->stack->setCurrentWidget(d->canvas);
        d->canvas->showDocument(document);
        // The canvas draws its caret only with the focus, and typing can begin at once.
        d->canvas->setFocus();
    });
    connect(kit, &OfficeKit::loadFailed, this, [this](quint32 request) {
        if (d->ours() && d->phase == Private::Phase::Loading && request == d->loading)
            fail(DocumentMessages::loadFailed(d->name));
    });
    connect(kit, &OfficeKit::stopped, this, [this] {
        if (!d->ours())
            return;
        // Ownership is given up in every phase, while the message appears only if a document was
        // loading or shown.
        d->kit->setOwner(nullptr);
        if (d->phase == Private::Phase::Loading || d->phase == Private::Phase::Shown)
            fail(DocumentMessages::kitStopped());
    });
    connect(kit, &OfficeKit::tile, this, [this](quint32 request, const QRect &pixels, const QImage &image) {
        if (d->ours())
            d->canvas->deliverTile(request, pixels, image);
    });
    connect(kit, &OfficeKit::headersArrived, this, [this](quint32 request, const SheetHeaders &headers) {
        if (d->ours())
            d->canvas->deliverHeaders(request, headers);
    });
    connect(kit, &OfficeKit::invalidated, this, [this](const QRect &twips) {
        if (d->ours())
            d->canvas->invalidate(twips);
    });
    connect(kit, &OfficeKit::sizeChanged, this, [this](const QSize &twips) {
        if (d->ours())
            d->canvas->resizeDocument(twips);
    });
    connect(kit, &OfficeKit::cursorMoved, this, [this](const QRect &twips) {
        if (d->ours())
            d->canvas->moveCursor(twips);
    });
    connect(kit, &OfficeKit::selectionChanged, this, [this](const QList<QRect> &twips) {
        if (d->ours())
            d->canvas->select(twips);
    });
    // The kit's own modified flag is no help: its save of the local copy clears it.
    connect(d->canvas, &DocumentCanvas::edited, this, [this] {
        // Set before the signal, so a handler that asks hasUnsavedChanges() already gets true.
        d->unsaved = true;
        emit edited();
    });
    connect(d->canvas, &DocumentCanvas::firstPainted, this, &DocumentFrame::shown);
}

// Closes only when this frame is the owner; otherwise the open document would be another frame's.
DocumentFrame::~DocumentFrame()
{
    if (d->ours()) {
        d->kit->closeDocument();
        d->kit->setOwner(nullptr);
    }
}

void DocumentFrame::setPrompter(Prompter *prompter)
{
    d->prompter = prompter;
}

// The opener returns whether it could open the file; false brings the warning in
// askOpenElsewhere().
void DocumentFrame::setOpener(Opener opener)
{
    d->opener = std::move(opener);
}

// Watches one control at a time, so the filter leaves the earlier one first. Null stops the
// watching, and makeRoom() then takes the margin back to 0.
void DocumentFrame::keepClearOf(QWidget *control)
{
    if (d->clearOf)
        d->clearOf->removeEventFilter(this);
    d->clearOf = control;
    if (control)
        control->installEventFilter(this);
    makeRoom();
}

// Only listens: the event goes on to the control in any case.
bool DocumentFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->clearOf) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            makeRoom();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    makeRoom();
}

// Turns the overlap with the control into a bottom margin: with a frame 600 high and the control's
// top at 560, the lowest 40 pixels stay free. A control that is hidden, has no parent, lies in
// another window or does not touch the frame leaves no margin.
void DocumentFrame::makeRoom()
{
    int bottom = 0;
    if (QWidget *control = d->clearOf;
        control && !control->isHidden() && control->parentWidget() && control->window() == window()) {
        // The control need not be related to the frame, so its position is mapped up to their
        // common window and from there down into the frame.
        const QRect over(mapFrom(control->window(), control->parentWidget()->mapTo(control->window(),
                                                                                  control->pos())),
                         control->size());
        // the whole strip beside it too: a scroll bar runs the frame's width
        if (over.intersects(rect()))
            bottom = std::max(0, height() - over.top());
    }
    // A control that starts above the frame's top would ask for more than the whole height.
    bottom = std::min(bottom, height());
    if (d->room->contentsMargins().bottom() != bottom)
        d->room->setContentsMargins(0, 0, 0, bottom);
}

QUrl DocumentFrame::address() const
{
    return d->address;
}

QString DocumentFrame::statusText() const
{
    return d->statusText;
}

bool DocumentFrame::isShowingDocument() const
{
    return d->phase == Private::Phase::Shown;
}

// Counts only in the Shown phase; a frame that is loading or has failed answers false whatever the
// flag holds.
bool DocumentFrame::hasUnsavedChanges() const
{
    return d->phase == Private::Phase::Shown && d->unsaved;
}

void DocumentFrame::showText(const QString &text)
{
    d->statusText = text;
    d->message->setText(text);
    d->stack->setCurrentWidget(d->message);
}

// May be called in any phase. The kit lets go of the earlier document before its working copy is
// replaced below, and the phase is set before the fetch starts because fetched() ignores results
// in any other.
void DocumentFrame::load(const QUrl &address)
{
    if (d->ours()) {
        d->kit->closeDocument();
        d->kit->setOwner(nullptr);
    }
    d->canvas->clear();
    d->unsaved = false;
    d->address = address;
    d->name = DocumentFetch::nameOf(address);
    d->phase = Private::Phase::Fetching;
    showText(DocumentMessages::opening());
    d->copy = std::make_unique<WorkingCopy>(d->name);
    if (!d->copy->isValid()) {
        fail(DocumentMessages::workingCopyFailed());
        return;
    }
    d->fetch->start(address, d->copy->path());
}

void DocumentFrame::fetched(const Status &result)
{
    if (d->phase != Private::Phase::Fetching)
        return;
    if (!result) {
        fail(result.message());
        return;
    }
    // Judged by the name, and only after the fetch, so that a document of another kind has a local
    // copy to offer elsewhere.
    if (!DocumentKind::kitOpens(d->name)) {
        offerElsewhere(DocumentMessages::kindNotShown(d->name));
        return;
    }
    // Phase and owner are set before the load, since the kit's handlers ignore an answer unless
    // both fit. The number kept from load() tells this request from earlier ones.
    d->phase = Private::Phase::Loading;
    d->kit->setOwner(this);
    d->loading = d->kit->load(d->copy->path());
}

// The phase changes before the signal, so listeners see the frame as failed. Ownership stays as it
// was; the next load() or the destructor gives it up.
void DocumentFrame::fail(const QString &text)
{
    d->phase = Private::Phase::Failed;
    d->canvas->clear();
    showText(text);
    emit failed(text);
}

// Unlike fail(), this gives up the kit and sets a phase of its own, which lets the question be
// asked later. The failure is still signalled at once.
void DocumentFrame::offerElsewhere(const QString &text)
{
    if (d->ours())
        d->kit->setOwner(nullptr);
    d->phase = Private::Phase::Elsewhere;
    d->canvas->clear();
    showText(text);
    emit failed(text);
    // Asked once the frame's own handlers are done, not from inside the kit's answer.
    QTimer::singleShot(0, this, [this, text] { askOpenElsewhere(text); });
}

void DocumentFrame::askOpenElsewhere(const QString &text)
{
    // The question comes from a timer, and a new load() may have started by then; the phase shows
    // it and the old question is dropped. Without a prompter nothing is asked and the message
    // simply stays.
    if (!d->prompter || !d->copy || d->phase != Private::Phase::Elsewhere)
        return;
    const PromptAsker asker(*d->prompter, this);
    const MessageAnswer answer =
        d->prompter->message(text + u"\n"_s + DocumentMessages::askOpenElsewhere(), Private::Caption,
                             MessageButtons::YesNo, MessageIcon::Question);
    if (answer != MessageAnswer::Yes)
        return;
    // The other program may keep the file open after this frame is gone.
    d->copy->keep();
    if (!d->opener(QUrl::fromLocalFile(d->copy->path())))
        d->prompter->message(DocumentMessages::openElsewhereFailed(d->name), Private::Caption,
                             MessageButtons::Ok, MessageIcon::Warning);
}

