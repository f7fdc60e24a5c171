// The release result messages: one posted message per delegate, each handled
// by its own operation on the message thread, and the target notifications
// held back while a job runs.
#include "release/model/ReleaseJobTestSupport.h"

#include "platform/FilePaths.h"

#include <gmock/gmock.h>

using namespace jobtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// One row per result kind: the test name, a lambda that posts that result to any delegate, and the
// single line a ResultLog is expected to record when the message is delivered.
struct PostCase
{
    const char* name;
    std::function<void (ReleaseWaitingWindowDelegate&)> post;
    const char* expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to print the parameter, so a
// failing row shows its name instead of the struct's raw bytes.
void PrintTo (const PostCase& c, std::ostream* os) { *os << c.name; }

// Builds new shared entries on each call, so no two posts share objects; the names Violin and
// Drums reappear in expected lines such as "deleteContents Violin,Drums saveFailed".
ReleaseEntries twoEntries()
{
    return { std::make_shared<RefFileInfoBase> ("Violin", "/v.voi"), std::make_shared<RefFileInfoBase> ("Drums", "/d.kit") };
}

// A single pack named Strings with no parent; its name is what the pack results print, as in
// "importPaks Strings".
ReleasePacks onePack() { return { std::make_shared<RefPackInfo> (nullptr, "Strings", "/s.HVPack") }; }

// Fourteen rows, one per post method. The expected text carries the posted values. The four import
// and paste flags show position by position as a letter when set and a dash when not:
// true,false,true,false gives "V-A-" and false,true,false,true gives "-K-S". Tests below post
// every row in a loop and count against std::size of this array.
const PostCase postCases[] = {
    { "ExportBin", [] (auto& d) { d.postExportBin (-2, false, { "a" }); }, "exportBin -2 built" },
    { "CalSize", [] (auto& d) { d.postCalSize (ExpansionSizes { 1, 2, 3, 4, 5, 6, 7, 8 }, 99, {}); }, "calSize" },
    { "CalSizes", [] (auto& d) { d.postCalSizes (1, {}, 5, 2, {}, {}); }, "calSizes 1 2" },
    { "ExportContent", [] (auto& d) { d.postExportContent (-1); }, "exportContent -1" },
    { "ExportPak", [] (auto& d) { d.postExportPak ("/p.HVPack"); }, "exportPak /p.HVPack" },
    { "ImportContents", [] (auto& d) { d.postImportContents ({ twoEntries(), true, false, true, false }); },
      "importContents V-A-" },
    { "ImportPak", [] (auto& d) { d.postImportPak (-3); }, "importPak -3" },
    { "PasteContents", [] (auto& d) { d.postPasteContents ({ twoEntries(), false, true, false, true }); },
      "pasteContents -K-S" },
    { "ImportPaks", [] (auto& d) { d.postImportPaks (onePack()); }, "importPaks Strings" },
    { "DeleteContents", [] (auto& d) { d.postDeleteContents (twoEntries(), true); }, "deleteContents Violin,Drums saveFailed" },
    { "DeletePaks", [] (auto& d) { d.postDeletePaks (onePack(), false); }, "deletePaks Strings" },
    { "ImportSF2", [] (auto& d) { d.postImportSF2 (onePack(), { { "x" }, {} }); }, "importSF2 Strings" },
    { "OpenTarget", [] (auto& d) { d.postOpenTarget (-1, { "/t.HVTarget" }); }, "openTarget -1" },
    { "MergeMpks", [] (auto& d) { d.postMergeMpks (true, InstrumentInfo(), {}); }, "mergeMpks ok" },
};

// An empty fixture; all the state of a case comes from GetParam().
class ReleaseResultMessage : public ::testing::TestWithParam<PostCase>
{
};

TEST_P (ReleaseResultMessage, ReachesItsOwnOperationOnTheMessageThreadWithItsValues)
{
    ResultLog log;
    // The lambda takes a ReleaseWaitingWindowDelegate&, so a ResultLog is passed straight in as
    // the delegate that receives the message.
    GetParam().post (log);
    EXPECT_THAT (*log.log, IsEmpty()) << "nothing is handled before the loop delivers it";
    // Until the pending messages are drained, nothing runs. The check above therefore shows that
    // posting only queues the result and never calls the handler directly.
    drainMessages();
    // Exactly one line is expected. A message that also reached another operation, or arrived
    // twice, would add a line and fail here.
    EXPECT_THAT (*log.log, ElementsAre (GetParam().expected));
}

// Names each instance after its row, so a failure reads as
// Kinds/ReleaseResultMessage.ReachesItsOwnOperationOnTheMessageThreadWithItsValues/ExportBin
// rather than by index.
INSTANTIATE_TEST_SUITE_P (Kinds, ReleaseResultMessage, ::testing::ValuesIn (postCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ReleaseResultMessages, CarryCopiesAndTheSharedEntriesThemselves)
{
    ResultLog log;
    auto entries = twoEntries();
    ReleaseTexts lines { "first" };
    // The local entries vector is cleared below before delivery. The two entries must still
    // arrive, so the message keeps its own list of the shared entries.
    log.postImportContents ({ entries, false, false, false, false });
    // By the expectations below, the first sizes land in targetSizes, 1234 in calcTime, the second
    // sizes in sizes and the texts in lines. The two size sets are reversed copies of each other,
    // so swapping them would show.
    log.postCalSizes (0, ExpansionSizes { 1, 2, 3, 4, 5, 6, 7, 8 }, 1234, 0, ExpansionSizes { 8, 7, 6, 5, 4, 3, 2, 1 }, lines);
    // Grows the caller's vector after posting; the delivered lines must still hold only "first",
    // so the message carries a copy taken at post time.
    lines.push_back ("added after posting");
    entries.clear();
    drainMessages();
    ASSERT_EQ (log.entries.size(), 2u);
    EXPECT_EQ (log.entries[0]->getName(), "Violin");
    EXPECT_EQ (log.lines, ReleaseTexts { "first" });
    EXPECT_EQ (log.targetSizes, (ExpansionSizes { 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ (log.sizes, (ExpansionSizes { 8, 7, 6, 5, 4, 3, 2, 1 }));
    EXPECT_EQ (log.calcTime, 1234);
}

TEST (ReleaseResultMessages, ADelegateWithOnlyTheExportResultIgnoresTheRest)
{
    // Overrides only the export handler, so every other result relies on the base class's default
    // handling.
    struct ExportOnly : ReleaseWaitingWindowDelegate
    {
        void afterExportBin (int result, bool, ReleaseTexts) override { results.push_back (result); }
        std::vector<int> results;
    } only;
    // Posts all fourteen kinds to the one delegate; only the ExportBin row's -2 may reach results.
    for (const auto& c : postCases)
        c.post (only);
    only.postMessage (new TargetChangedCallbackMessage()); // not a result: ignored too
    drainMessages();
    EXPECT_THAT (only.results, ElementsAre (-2));
}

TEST (ReleaseResultMessages, ADelegateDeletedBeforeDeliveryIsNotCalled)
{
    // Both logs append to this one vector with their own prefix, so a single list shows which
    // delegate handled what, and in what order.
    std::vector<std::string> shared;
    auto doomed = std::make_unique<ResultLog> (&shared, "doomed");
    ResultLog kept (&shared, "kept");
    for (const auto& c : postCases)
    {
        c.post (*doomed);
        c.post (kept);
    }
    // Only the destroyed delegate's messages must go unhandled; the kept one's fourteen still
    // arrive.
    doomed.reset(); // its fourteen messages are freed undelivered (the sanitizer build checks)
    drainMessages();
    ASSERT_EQ (shared.size(), std::size (postCases));
    for (const auto& line : shared)
        EXPECT_EQ (line.rfind ("kept: ", 0), 0u) << line;
}

TEST (ReleaseJobDelegates, TwoDelegatesGetTwoMessagesInRegistrationOrder)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    std::vector<std::string> shared;
    // Declared in the opposite order to registration, so the expected order can only come from the
    // addDelegate calls.
    ResultLog second (&shared, "second"), first (&shared, "first");
    auto pack = std::make_shared<RefPackInfo> (nullptr, "Strings", dir.child ("s.HVPack").getFullPathName());
    ReleaseJob job (exportPackFile);
    const auto out = dir.child ("out.HVPack").getFullPathName();
    job.setExportPackJob (pack, out);
    job.addDelegate (&first);
    job.addDelegate (&second);
    // Adding a delegate already present adds nothing: the result list below has two lines, not
    // three.
    job.addDelegate (&first); // once only
    // The job runs on this thread, yet its results are still posted messages, which is why
    // drainMessages must follow before checking.
    job.runSynchronously();
    drainMessages();
    EXPECT_THAT (shared, ElementsAre ("first: exportPak " + out.toStdString(), "second: exportPak " + out.toStdString()));
}

TEST (ReleaseJobDelegates, AnUnknownKindRunsNothingAndPostsNothing)
{
    ResultLog log;
    // Values outside the job kinds the tests construct by name. Each must leave no result and must
    // not leave the job-running flag set.
    for (int kind : { -1, 15, 99 })
    {
        ReleaseJob job (kind);
        EXPECT_THAT (runJob (job, log), IsEmpty()) << kind;
        EXPECT_FALSE (ReleaseJobActivity::isJobRunning()) << kind;
    }
}

// --- Target notifications -------------------------------------------------------------

// Writes down what it handles, and whether a job ran at that moment.
struct NotificationLog : TargetNotificationReceiver
{
    void handleTargetChanged() override { add ("target"); }
    void handleRecentTargetsChanged() override { add ("recent"); }
    // fileNameOfPath drops the folder, so "/a/P.HVPack" is recorded as "packSaved P.HVPack".
    void handleTargetFileSaved (juce::String path) override { add ("targetSaved " + fileNameOfPath (path).toStdString()); }
    void handlePackFileSaved (juce::String path) override { add ("packSaved " + fileNameOfPath (path).toStdString()); }
    void afterImportPaks (ReleasePacks added) override { add ("importPaks " + names (added)); }
    // Records each handled line together with whether a job was running at that moment. This lets
    // the tests show that notifications held during a job are handled only after it ends.
    void add (const std::string& line)
    {
        handled.push_back (line);
        duringJob.push_back (ReleaseJobActivity::isJobRunning());
    }
    // Parallel to duringJob: entry i of each describes the same handled notification.
    std::vector<std::string> handled;
    std::vector<bool> duringJob;
};

TEST (TargetNotifications, WithoutAJobAreHandledAsTheyArrive)
{
    NotificationLog receiver;
    // Each of these calls only posts; the handled list stays empty until the loop delivers, and
    // then keeps the call order.
    receiver.targetChanged();
    receiver.packFileSaved ("/a/P.HVPack");
    receiver.recentTargetsChanged();
    receiver.targetFileSaved ("/a/T.HVTarget");
    EXPECT_THAT (receiver.handled, IsEmpty()) << "posted, not called";
    drainMessages();
    EXPECT_THAT (receiver.handled, ElementsAre ("target", "packSaved P.HVPack", "recent", "targetSaved T.HVTarget"));
}

TEST (TargetNotifications, DuringAJobAreHeldAndThenHandledInOrder)
{
    NotificationLog receiver;
    // Marks a job as running without a real job, so notifications posted from here on are held.
    ReleaseJobActivity::jobStarted();
    receiver.packFileSaved ("/a/One.HVPack");
    receiver.targetChanged();
    drainMessages();
    EXPECT_THAT (receiver.handled, IsEmpty());
    // Both notifications were delivered by the drain but are kept back, not handled, while the
    // flag is set.
    EXPECT_EQ (receiver.heldNotificationCount(), 2u);

    ReleaseJobActivity::jobFinished();
    // One more, posted after the end but before the held ones were handled, keeps its place.
    receiver.packFileSaved ("/a/Two.HVPack");
    // The held notifications are handled first, then the one posted after jobFinished. All three
    // see no running job.
    drainMessages();
    EXPECT_THAT (receiver.handled, ElementsAre ("packSaved One.HVPack", "target", "packSaved Two.HVPack"));
    EXPECT_THAT (receiver.duringJob, ElementsAre (false, false, false));
    EXPECT_EQ (receiver.heldNotificationCount(), 0u);
}

TEST (TargetNotifications, AJobsOwnSavesReachTheReceiverAfterItsEndAndBeforeItsResult)
{
    hvtest::FreshReleaseManager manager;
    hvtest::TempDir dir;
    // Opens a new target inside the temp folder; by the expectation below, its file is
    // Show.HVTarget.
    auto& target = openNewTarget (dir);
    const auto stray = std::make_shared<RefPackInfo> (nullptr, "Stray", dir.child ("Stray.HVPack").getFullPathName());
    // The stray pack must exist on disk, because the import reads it from its path.
    ASSERT_TRUE (stray->save());
    NotificationLog receiver;
    manager->addTargetListener (&receiver);
    // Delivers whatever the listener registration and the target open queued, then forgets it, so
    // only the job's own notifications are checked.
    drainMessages();
    receiver.handled.clear();
    receiver.duringJob.clear();

    ReleaseJob job (importPackFiles);
    job.setFiles ({ stray->getPath() });
    job.addDelegate (&receiver);
    job.runSynchronously();
    drainMessages();
    manager->removeTargetListener (&receiver);

    // The target save caused by the import is held while the job runs and is handled before the
    // import result. Neither is handled while the job flag is set.
    EXPECT_THAT (receiver.handled, ElementsAre ("targetSaved Show.HVTarget", "importPaks Stray"));
    EXPECT_THAT (receiver.duringJob, ElementsAre (false, false));
    // The import really added the pack to the open target, not just reported it.
    EXPECT_EQ (target.getPacks().size(), 1u);
}

TEST (TargetNotifications, AReceiverDeletedWhileHoldingIsForgotten)
{
    auto receiver = std::make_unique<NotificationLog>();
    NotificationLog other;
    ReleaseJobActivity::jobStarted();
    receiver->targetChanged();
    other.targetChanged();
    drainMessages();
    // Destroyed while its notification is held; after jobFinished only the other receiver's held
    // notification may be handled.
    receiver.reset();
    ReleaseJobActivity::jobFinished();
    drainMessages();
    EXPECT_THAT (other.handled, ElementsAre ("target"));
}
} // namespace
