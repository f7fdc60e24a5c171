#pragma once
// The receivers of release job results, and the hold-back of the target
// notifications while a job runs.
//
// A job's worker calls the posting operation of its result on every
// registered delegate; each posts a message of its own to that delegate, and
// the framework delivers it on the message thread to handleMessage, which
// calls the matching result operation. A delegate deleted before delivery is
// not called.
//
// While a job runs only its worker touches the release data: the open
// target, its packs and the export page's bank and contents. The message loop
// runs on under the modal window, so a target notification that the worker's
// own saves post would reach a page that reads the same data. A
// TargetNotificationReceiver therefore keeps the notifications that arrive
// while a job runs and handles them, in their order, once the job has ended
// (before that job's results arrive).
#include "release/model/ReleaseManager.h"
#include "release/model/ReleaseMessages.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <memory>

class ReleaseWaitingWindowDelegate : public juce::MessageListener
{
public:
    ~ReleaseWaitingWindowDelegate() override = default;

    // Message thread: the first result class the message is of gets its
    // operation; any other message is ignored.
    void handleMessage (const juce::Message& message) override;

    virtual void afterExportBin (int result, bool measured, ReleaseTexts problemLines) {}
    virtual void afterCalSize (ExpansionSizes sizes, int64_t calcTime, ReleaseTexts problemLines) {}
    virtual void afterCalSizes (int targetResult, ExpansionSizes targetSizes, int64_t calcTime, int packsResult,
                                ExpansionSizes packsSizes, ReleaseTexts problemLines) {}
    virtual void afterExportContent (int result) {}
    virtual void afterExportPak (juce::String path) {}
    virtual void afterImportContents (ReleaseEntries added, bool voiceListFull, bool kitListFull, bool alreadyPresent,
                                      bool saveFailed) {}
    virtual void afterImportPak (int result) {}
    virtual void afterPasteContents (ReleaseEntries added, bool voiceListFull, bool kitListFull, bool alreadyPresent,
                                     bool saveFailed) {}
    virtual void afterImportPaks (ReleasePacks added) {}
    virtual void afterDeleteContents (ReleaseEntries removed, bool saveFailed) {}
    virtual void afterDeletePaks (ReleasePacks removed, bool saveFailed) {}
    virtual void afterImportSF2 (ReleasePacks created, ReleaseNameLists names) {}
    virtual void afterOpenTarget (int result, ReleaseTexts problemLines) {}
    virtual void afterMergeMpks (bool ok, InstrumentInfo info, ReleaseTexts problemLines) {}

    // Any thread: a new message with copies of the values, posted to this delegate.
    void postExportBin (int result, bool measured, const ReleaseTexts& problemLines);
    void postCalSize (const ExpansionSizes& sizes, int64_t calcTime, const ReleaseTexts& problemLines);
    void postCalSizes (int targetResult, const ExpansionSizes& targetSizes, int64_t calcTime, int packsResult,
                       const ExpansionSizes& packsSizes, const ReleaseTexts& problemLines);
    void postExportContent (int result);
    void postExportPak (const juce::String& path);
    void postImportContents (const ContentsAddedFields& fields);
    void postImportPak (int result);
    void postPasteContents (const ContentsAddedFields& fields);
    void postImportPaks (const ReleasePacks& added);
    void postDeleteContents (const ReleaseEntries& removed, bool saveFailed);
    void postDeletePaks (const ReleasePacks& removed, bool saveFailed);
    void postImportSF2 (const ReleasePacks& created, const ReleaseNameLists& names);
    void postOpenTarget (int result, const ReleaseTexts& problemLines);
    void postMergeMpks (bool ok, const InstrumentInfo& info, const ReleaseTexts& problemLines);
};

// Whether a release job is running. A job is marked on the message thread
// before its worker starts and unmarked by the worker after its last touch of
// the release data; the unmarking then has the held notifications handled on
// the message thread. Safe on any thread.
namespace ReleaseJobActivity
{
void jobStarted();
void jobFinished();
bool isJobRunning();
} // namespace ReleaseJobActivity

// A receiver of the target notifications (and of job results), as the Release
// page is one: registered with the release manager, it posts each
// notification to itself from whatever thread made the change and handles it
// on the message thread: at once when no job runs, else after the job's end.
// Construct, register and delete on the message thread.
class TargetNotificationReceiver : public ReleaseWaitingWindowDelegate, public TargetListener
{
public:
    TargetNotificationReceiver();
    ~TargetNotificationReceiver() override;

    // Message thread: the handled notifications.
    virtual void handleTargetChanged() {}
    virtual void handleRecentTargetsChanged() {}
    virtual void handleTargetFileSaved (juce::String path) {}
    virtual void handlePackFileSaved (juce::String path) {}

    // The notifications kept back until the running job ends.
    size_t heldNotificationCount() const { return held.size(); }

    // TargetListener, any thread: posts the notification to this receiver.
    void recentTargetsChanged() final;
    void targetChanged() final;
    void targetFileSaved (juce::String path) final;
    void packFileSaved (juce::String path) final;

    void handleMessage (const juce::Message& message) override;

    // Message thread: handles what was held, unless a job runs again.
    void handleHeldNotifications();

private:
    // A copy of a notification: which one, and its path.
    struct Notification
    {
        int kind = 0;
        juce::String path;
    };
    void handle (const Notification& notification);

    std::deque<Notification> held;
};
