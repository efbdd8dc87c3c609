// "保存" of the document frame.

#include "viewer/document/DocumentFrame.h"

#include "base/PromptAsker.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "viewer/document/DocumentFramePrivate.h"
#include "viewer/document/DocumentMessages.h"
#include "viewer/document/SaveBack.h"

#include <QPointer>

// Runs one save at a time and returns its result; failures also go through tell, which shows them
// if a prompter is set and hands them back unchanged.
Status DocumentFrame::saveBack(const SaveBackTarget &target)
{
    const QString title = target.settings ? target.settings->ApplicationTitle : Private::Caption;
    const auto tell = [this, &title](const Failure &failure) -> Status {
        // A refusal reads like every other refusal of the program: no icon.
        const MessageIcon icon =
            failure.code == SaveBack::NoAccess ? MessageIcon::None : MessageIcon::Critical;
        if (d->prompter) {
            const PromptAsker asker(*d->prompter, this);
            d->prompter->message(failure.message, title, MessageButtons::Ok, icon);
        }
        return failure;
    };
    if (d->saving)
        return tell(Failure{DocumentMessages::saveBusy()});
    // Both are needed: a frame can still be in the Shown phase after the kit has passed to another
    // owner.
    if (d->phase != Private::Phase::Shown || !d->ours())
        return tell(Failure{DocumentMessages::nothingToSave()});

    d->saving = true;
    QPointer<DocumentFrame> alive(this);
    SaveBack save(*d->kit, target);
    const Status result = save.run(d->copy->savePath());
    // With the frame gone, d is gone too, so neither the flags nor tell may be used; the result is
    // a local and can still be returned.
    if (!alive)
        return result; // the window was closed while the save ran
    d->saving = false;
    // On failure the unsaved mark stays set.
    if (!result)
        return tell(result.failure());
    d->unsaved = false;
    return {};
}
