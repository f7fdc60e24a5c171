// Jobs on a worker of their own while the message loop runs on, with a
// receiver registered as the Release page registers: it hears every target
// notification and reads the target and its packs when it handles one, so a
// notification handled while the worker still changes them would be a data
// race (the ThreadSanitizer build reports it).
#include "release/model/ReleaseJobTestSupport.h"

#include "voice/model/SoundFontFixtures.h"

#include <gmock/gmock.h>

using namespace jobtest;
using ::testing::Contains;
using ::testing::Each;
using ::testing::IsEmpty;
using ::testing::Not;

namespace
{
// What the Release page does with a notification: refresh from the data.
struct PageLikeReceiver : TargetNotificationReceiver
{
    // Each target notification records its kind and whether a job was running when it was handled,
    // then reads the data as the page would.
    void handleTargetChanged() override { look ("target"); }
    void handleRecentTargetsChanged() override { look ("recent"); }
    void handleTargetFileSaved (juce::String) override { look ("targetSaved"); }
    void handlePackFileSaved (juce::String) override { look ("packSaved"); }
    // Job results go to a separate list, so the test can require exactly one result besides any
    // number of notifications.
    void afterImportContents (ReleaseEntries, bool, bool, bool, bool) override { result ("importContents"); }
    void afterImportPaks (ReleasePacks) override { result ("importPaks"); }
    void afterDeletePaks (ReleasePacks, bool) override { result ("deletePaks"); }
    void afterImportSF2 (ReleasePacks, ReleaseNameLists) override { result ("importSF2"); }

    void look (const std::string& what)
    {
        handled.push_back (what);
        whileRunning.push_back (ReleaseJobActivity::isJobRunning());
        walk();
    }
    void result (const std::string& what)
    {
        results.push_back (what);
        walk();
    }
    // Every pack and entry of the current target, as a page's lists show them.
    void walk()
    {
        if (auto* target = ReleaseManager::getInstance()->getCurrentTarget())
            for (const auto& pack : target->getPacks())
            {
                seen += (size_t) pack->getName().length();
                for (const auto& entry : pack->getVoices()->getFiles())
                    seen += (size_t) entry->getName().length() + (size_t) entry->getProgram();
                for (const auto& [kind, group] : pack->getCommonGroups())
                    seen += group->getFiles().size();
            }
    }

    std::vector<std::string> handled, results;
    std::vector<bool> whileRunning;
    size_t seen = 0;
};

struct ThreadCase
{
    const char* name;
    int kind;
    const char* result;
};

void PrintTo (const ThreadCase& c, std::ostream* os) { *os << c.name; }

class ReleaseJobOnAWorker : public ::testing::TestWithParam<ThreadCase>
{
};

// The target has two empty packs, First and Second, which the import and delete cases work on.
TEST_P (ReleaseJobOnAWorker, TargetNotificationsWaitForTheJobsEnd)
{
    const auto& c = GetParam();
    hvtest::FreshReleaseManager manager;
    expfx::ContentFolder folder;
    auto& target = openNewTarget (folder.dir);
    auto first = addPack (target, folder.dir, "First");
    auto second = addPack (target, folder.dir, "Second");
    PageLikeReceiver page;
    manager->addTargetListener (&page);
    // Notifications from creating the target and packs are handled here, before the job starts.
    drainMessages();

    auto job = std::make_unique<ReleaseJob> (c.kind);
    switch (c.kind)
    {
        case importContentFiles:
        {
            std::vector<juce::String> files;
            // Twelve voice files, Voice0 to Voice11, imported into First.
            for (int i = 0; i < 12; ++i)
                files.push_back (folder.voice ("Voice" + juce::String (i), false, uint8_t (i)));
            job->setImportContentsJob (files, first);
            break;
        }
        case importPackFiles:
        {
            std::vector<juce::String> files;
            for (int i = 0; i < 12; ++i)
            {
                // Twelve pack files L0 to L11 saved under loose/ before the job imports them.
                RefPackInfo loose (nullptr, "Loose" + juce::String (i), folder.file ("loose/L" + juce::String (i) + ".HVPack"));
                ASSERT_TRUE (loose.save());
                files.push_back (loose.getPath());
            }
            job->setFiles (files);
            break;
        }
        case deletePacks: job->setDeletePacksJob ({ first, second }); break;
        case importSoundFont:
        {
            sffix::Bank bank;
            bank.samples = { { "Tone", std::vector<int16_t> (64, 1000), 8, 56, 44100, 60 } };
            // 140 instruments and presets over one sample of 64 values; preset i takes program i %
            // 128 and bank i / 128, so preset 130 lands at program 2 of bank 1.
            for (int i = 0; i < 140; ++i)
            {
                bank.instruments.push_back ({ "I" + std::to_string (i), { { { sffix::range (sffix::keyRange, 0, 127), { sffix::sampleID, 0 } } } } });
                bank.presets.push_back ({ "P" + std::to_string (i), uint16_t (i % 128), uint16_t (i / 128),
                                          { { { { sffix::instrument, int16_t (i) } } } } });
            }
            const auto bytes = sffix::build (bank);
            ASSERT_TRUE (folder.dir.child ("Set.sf2").replaceWithData (bytes.data(), bytes.size()));
            job->setImportSF2File (folder.file ("Set.sf2"));
            job->setImportSF2Folder (folder.file ("packs"));
            break;
        }
        // Any other kind fails the case at once.
        default: FAIL();
    }
    // The page is both a target listener and the job's delegate, so it hears the notifications and
    // the single result.
    job->addDelegate (&page);

    // The worker thread takes ownership of the job.
    ReleaseJobThread worker (std::move (job));
    // Captured here and discarded once the worker stops.
    testing::internal::CaptureStdout(); // the SoundFont reader's remarks
    worker.start();
    // The page keeps handling messages meanwhile, as under the modal window.
    const bool ended = hvtest::pumpUntil ([&] { return ! worker.isRunning() && ! page.results.empty(); }, 60000);
    // Delivers whatever was still queued before the receiver is removed.
    drainMessages();
    testing::internal::GetCapturedStdout();
    // Removed before page goes out of scope at the end of the test.
    manager->removeTargetListener (&page);

    ASSERT_TRUE (ended);
    EXPECT_EQ (page.results, std::vector<std::string> { c.result });
    EXPECT_THAT (page.handled, Not (IsEmpty())) << "the job's saves were heard";
    // Every notification was handled after the job ended, never during it.
    EXPECT_THAT (page.whileRunning, Each (false)) << "none handled while the worker worked";
    // No notification is left held back once the job is over.
    EXPECT_EQ (page.heldNotificationCount(), 0u);
    EXPECT_FALSE (ReleaseJobActivity::isJobRunning());
}

INSTANTIATE_TEST_SUITE_P (
    Kinds, ReleaseJobOnAWorker,
    ::testing::Values (ThreadCase { "ImportContents", importContentFiles, "importContents" },
                       ThreadCase { "ImportSeveralPacks", importPackFiles, "importPaks" },
                       ThreadCase { "DeletePacks", deletePacks, "deletePaks" },
                       ThreadCase { "ImportSoundFont", importSoundFont, "importSF2" }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
