/*
 * Carries the results of release jobs back to the message thread as messages, and holds target
 * notifications back while a job runs. Each post method wraps its arguments in a new message and
 * posts it; handleMessage then finds the message's type and calls the matching after-operation. A
 * shared count of running jobs goes up and down through ReleaseJobActivity. Receivers register
 * themselves in one list and queue a notification while any job runs or earlier ones still wait;
 * jobFinished queues a pass that hands the waiting notifications to every receiver still
 * registered.
 */
#include "release/model/ReleaseWaitingWindowDelegate.h"

#include <algorithm>
#include <atomic>
#include <vector>

// --- Results -------------------------------------------------------------------

namespace
{
// dynamic_cast matches the type or one derived from it; true stops the || chain in handleMessage
// at the first match.
template <typename Wanted, typename Call>
bool dispatch (const juce::Message& message, Call call)
{
    if (const auto* m = dynamic_cast<const Wanted*> (&message))
    {
        call (*m);
        return true;
    }
    return false;
}
} // namespace

// A message of none of these types is ignored.
void ReleaseWaitingWindowDelegate::handleMessage (const juce::Message& message)
{
    // Copies go to the operations, which take their arguments by value.
    dispatch<AfterExportBinCallbackMessage> (message, [this] (auto& m) { afterExportBin (m.result, m.measured, m.problemLines); })
        || dispatch<AfterCalSizeCallbackMessage> (message, [this] (auto& m) { afterCalSize (m.sizes, m.calcTime, m.problemLines); })
        || dispatch<AfterCalSizesCallbackMessage> (message, [this] (auto& m) {
               afterCalSizes (m.targetResult, m.targetSizes, m.calcTime, m.packsResult, m.packsSizes, m.problemLines);
           })
        || dispatch<AfterExportContentCallbackMessage> (message, [this] (auto& m) { afterExportContent (m.result); })
        || dispatch<AfterExportPakCallbackMessage> (message, [this] (auto& m) { afterExportPak (m.path); })
        || dispatch<AfterImportContentsCallbackMessage> (message, [this] (auto& m) {
               afterImportContents (m.added, m.voiceListFull, m.kitListFull, m.alreadyPresent, m.saveFailed);
           })
        || dispatch<AfterImportPakCallbackMessage> (message, [this] (auto& m) { afterImportPak (m.result); })
        || dispatch<AfterPasteContentsCallbackMessage> (message, [this] (auto& m) {
               afterPasteContents (m.added, m.voiceListFull, m.kitListFull, m.alreadyPresent, m.saveFailed);
           })
        || dispatch<AfterImportPaksCallbackMessage> (message, [this] (auto& m) { afterImportPaks (m.added); })
        || dispatch<AfterDeleteContentsCallbackMessage> (message, [this] (auto& m) { afterDeleteContents (m.removed, m.saveFailed); })
        || dispatch<AfterDeletePaksCallbackMessage> (message, [this] (auto& m) { afterDeletePaks (m.removed, m.saveFailed); })
        || dispatch<AfterImportSF2CallbackMessage> (message, [this] (auto& m) { afterImportSF2 (m.created, m.names); })
        || dispatch<AfterOpenTargetCallbackMessage> (message, [this] (auto& m) { afterOpenTarget (m.result, m.problemLines); })
        || dispatch<AfterMergeMpksCallbackMessage> (message, [this] (auto& m) { afterMergeMpks (m.ok, m.info, m.problemLines); });
}

void ReleaseWaitingWindowDelegate::postExportBin (int result, bool measured, const ReleaseTexts& problemLines)
{
    // postMessage takes ownership of the new message, and handleMessage later receives it on the
    // message thread.
    postMessage (new AfterExportBinCallbackMessage (result, measured, problemLines));
}

void ReleaseWaitingWindowDelegate::postCalSize (const ExpansionSizes& sizes, int64_t calcTime, const ReleaseTexts& problemLines)
{
    postMessage (new AfterCalSizeCallbackMessage (sizes, calcTime, problemLines));
}

void ReleaseWaitingWindowDelegate::postCalSizes (int targetResult, const ExpansionSizes& targetSizes, int64_t calcTime,
                                                 int packsResult, const ExpansionSizes& packsSizes,
                                                 const ReleaseTexts& problemLines)
{
    postMessage (new AfterCalSizesCallbackMessage (targetResult, targetSizes, calcTime, packsResult, packsSizes, problemLines));
}

void ReleaseWaitingWindowDelegate::postExportContent (int result) { postMessage (new AfterExportContentCallbackMessage (result)); }

void ReleaseWaitingWindowDelegate::postExportPak (const juce::String& path) { postMessage (new AfterExportPakCallbackMessage (path)); }

void ReleaseWaitingWindowDelegate::postImportContents (const ContentsAddedFields& fields)
{
    postMessage (new AfterImportContentsCallbackMessage (fields));
}

void ReleaseWaitingWindowDelegate::postImportPak (int result) { postMessage (new AfterImportPakCallbackMessage (result)); }

void ReleaseWaitingWindowDelegate::postPasteContents (const ContentsAddedFields& fields)
{
    postMessage (new AfterPasteContentsCallbackMessage (fields));
}

void ReleaseWaitingWindowDelegate::postImportPaks (const ReleasePacks& added) { postMessage (new AfterImportPaksCallbackMessage (added)); }

void ReleaseWaitingWindowDelegate::postDeleteContents (const ReleaseEntries& removed, bool saveFailed)
{
    postMessage (new AfterDeleteContentsCallbackMessage (removed, saveFailed));
}

void ReleaseWaitingWindowDelegate::postDeletePaks (const ReleasePacks& removed, bool saveFailed)
{
    postMessage (new AfterDeletePaksCallbackMessage (removed, saveFailed));
}

void ReleaseWaitingWindowDelegate::postImportSF2 (const ReleasePacks& created, const ReleaseNameLists& names)
{
    postMessage (new AfterImportSF2CallbackMessage (created, names));
}

void ReleaseWaitingWindowDelegate::postOpenTarget (int result, const ReleaseTexts& problemLines)
{
    postMessage (new AfterOpenTargetCallbackMessage (result, problemLines));
}

void ReleaseWaitingWindowDelegate::postMergeMpks (bool ok, const InstrumentInfo& info, const ReleaseTexts& problemLines)
{
    postMessage (new AfterMergeMpksCallbackMessage (ok, info, problemLines));
}

// --- Job activity and held notifications -----------------------------------------------

namespace
{
// A count rather than a flag, so that several jobs may overlap; it is atomic because it changes
// through jobStarted and jobFinished and is read in isJobRunning.
std::atomic<int> runningJobs { 0 };

// Message thread only.
std::vector<TargetNotificationReceiver*>& receivers()
{
    // Built on first use and shared by every receiver.
    static std::vector<TargetNotificationReceiver*> list;
    return list;
}

// What a held notification stands for; handle maps each kind to its handler.
enum NotificationKind
{
    recentListChanged,
    currentTargetChanged,
    targetSaved,
    packSaved
};
} // namespace

void ReleaseJobActivity::jobStarted() { runningJobs.fetch_add (1, std::memory_order_acq_rel); }

void ReleaseJobActivity::jobFinished()
{
    runningJobs.fetch_sub (1, std::memory_order_acq_rel);
    // Queued behind every notification the job posted, ahead of its results.
    juce::MessageManager::callAsync ([] {
        // A receiver may go while another one handles.
        const auto current = receivers();
        // The copy is walked, and each receiver is looked up in the live list before it is called,
        // so one removed meanwhile is skipped.
        for (auto* receiver : current)
            if (std::find (receivers().begin(), receivers().end(), receiver) != receivers().end())
                receiver->handleHeldNotifications();
    });
}

bool ReleaseJobActivity::isJobRunning() { return runningJobs.load (std::memory_order_acquire) > 0; }

// Registration lasts the receiver's whole lifetime; the destructor takes it out, so jobFinished
// never reaches a destroyed receiver.
TargetNotificationReceiver::TargetNotificationReceiver() { receivers().push_back (this); }

TargetNotificationReceiver::~TargetNotificationReceiver()
{
    auto& list = receivers();
    list.erase (std::remove (list.begin(), list.end(), this), list.end());
}

// Posted as messages, so the notifications arrive on the message thread in the order they were
// posted.
void TargetNotificationReceiver::recentTargetsChanged() { postMessage (new TargetRecentListChangedCallbackMessage()); }

void TargetNotificationReceiver::targetChanged() { postMessage (new TargetChangedCallbackMessage()); }

void TargetNotificationReceiver::targetFileSaved (juce::String path) { postMessage (new TargetFileSavedCallbackMessage (path)); }

void TargetNotificationReceiver::packFileSaved (juce::String path) { postMessage (new PackFileSavedCallbackMessage (path)); }

void TargetNotificationReceiver::handleMessage (const juce::Message& message)
{
    Notification notification;
    if (dynamic_cast<const TargetChangedCallbackMessage*> (&message) != nullptr)
        notification.kind = currentTargetChanged;
    else if (dynamic_cast<const TargetRecentListChangedCallbackMessage*> (&message) != nullptr)
        notification.kind = recentListChanged;
    else if (const auto* m = dynamic_cast<const TargetFileSavedCallbackMessage*> (&message))
        notification = { targetSaved, m->path };
    else if (const auto* p = dynamic_cast<const PackFileSavedCallbackMessage*> (&message))
        notification = { packSaved, p->path };
    else
    {
        // Any other message is a job result and goes to the base dispatcher at once, never held.
        ReleaseWaitingWindowDelegate::handleMessage (message);
        return;
    }

    // Behind earlier held ones too, so that the order stays.
    if (ReleaseJobActivity::isJobRunning() || ! held.empty())
        held.push_back (notification);
    else
        handle (notification);
}

void TargetNotificationReceiver::handleHeldNotifications()
{
    // Stops as soon as a job is running again; whatever is left waits for the next jobFinished.
    while (! held.empty() && ! ReleaseJobActivity::isJobRunning())
    {
        const auto next = held.front();
        // Taken off the queue before it is handled, so a handler that looks at held no longer
        // finds it there.
        held.pop_front();
        handle (next);
    }
}

void TargetNotificationReceiver::handle (const Notification& notification)
{
    switch (notification.kind)
    {
        case currentTargetChanged: handleTargetChanged(); break;
        case recentListChanged: handleRecentTargetsChanged(); break;
        case targetSaved: handleTargetFileSaved (notification.path); break;
        case packSaved: handlePackFileSaved (notification.path); break;
        // Not reached by the four kinds that handleMessage sets.
        default: break;
    }
}
