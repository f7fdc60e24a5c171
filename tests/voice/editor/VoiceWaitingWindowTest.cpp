// The voice-file worker window: each job reports once per delegate, on the
// worker, and the keyboard instrument reaches nothing while a job runs.
#include "VoicePageTestSupport.h"

#include "voice/model/VoiceSplitImport.h"

using namespace hvtest;
using namespace voicefix;

namespace
{
// Records the results; each is also taken to the message thread as a page
// would, noting whether the window still counted as busy when it got there.
struct ResultRecorder : VoiceWaitingWindowDelegate
{
    // Each result becomes one "name number" line; for an open, success is written as 0 and failure
    // as -1.
    void voiceOpened (bool ok, juce::String) override { got ("opened", ok ? 0 : -1); }
    void voiceOpenedFromOutside (bool ok, juce::String) override { got ("openedFromOutside", ok ? 0 : -1); }
    void splitsAddedFromVoice (int result) override { got ("fromVoice", result); }
    void splitsAddedFromKit (int result) override { got ("fromKit", result); }
    void voiceImported (int result, int note) override { got ("imported " + juce::String (note), result); }

    // Called on the worker, so the line is added under the lock; the busy check is posted and runs
    // only when the message thread next handles its queue.
    void got (const juce::String& what, int result)
    {
        const juce::ScopedLock lock (mutex);
        calls.add (what + " " + juce::String (result));
        juce::MessageManager::callAsync ([this] { busyWhenHandled.push_back (VoiceWaitingWindow::isBusy()); });
    }
    // Returns a copy made under the lock, so the test reads a whole list even while the worker may
    // still be adding to it.
    juce::StringArray received()
    {
        const juce::ScopedLock lock (mutex);
        return calls;
    }

    juce::CriticalSection mutex;
    juce::StringArray calls;
    // Filled only by the callbacks that got posts with callAsync, which run on the message thread;
    // the lock does not cover it.
    std::vector<bool> busyWhenHandled;
};

// A voice with one drum-ready split per layer, written as dir/name.
juce::File writeLayers (const TempDir& dir, const char* name, const std::vector<int>& layers)
{
    // Builds the voice in memory with one drum split per listed layer, each split with its own
    // 64-byte sample made from the layer number, then writes it out.
    VoiceManager model (false, false, true, std::make_shared<VoiceBuffer> (32));
    for (int layer : layers)
        addSplit (*model.voiceSplits,
                  makeDrumSplit (layer, { model.buffer->addSampleNamed (sampleBytes (64, uint8_t (layer)), 44100, 16, false) }));
    const auto file = dir.child (name);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // a failed write is reported and the path is still returned.
    EXPECT_TRUE (model.writeToFile (file.getFullPathName()));
    return file;
}

// Both ends are included: range (0, 9) gives ten values, and a first value above the last gives
// none.
std::vector<int> range (int first, int last)
{
    std::vector<int> r;
    for (int i = first; i <= last; ++i)
        r.push_back (i);
    return r;
}

// One row per job kind: file builds the job's input in the test's temp folder, and expected is the
// single line the recorder must hold afterwards.
struct JobCase
{
    const char* name;
    int kind;
    bool kit;                                     // the current voice is a kit
    std::function<juce::File (const TempDir&)> file;
    const char* expected;
};

void PrintTo (const JobCase& c, std::ostream* os) { *os << c.name; }

// ImportIntoADrumKey reports note 42 because every window in the suite is given setTargetNote
// (42); the two unreadable files give the -1 of a failed read, and a voice file with no splits
// reports 2 where one with splits reports 0.
const JobCase jobCases[] = {
    { "OpenOfABrokenFile", openVoice, false,
      [] (const TempDir& d) {
          d.child ("bad.voi").replaceWithText ("no voice");
          return d.child ("bad.voi");
      },
      "opened -1" },
    { "OpenFromOutside", openVoiceFromOutside, false, [] (const TempDir& d) { return writeVoiceFile (d, ".kit"); },
      "openedFromOutside 0" },
    { "ImportIntoADrumKey", importIntoDrumNote, true, [] (const TempDir& d) { return writeLayers (d, "one.voi", { 0 }); },
      "imported 42 0" },
    { "VoiceFileWithoutSplits", addSplitsFromVoice, false,
      [] (const TempDir& d) { return writeLayers (d, "none.voi", {}); }, "fromVoice 2" },
    { "VoiceFileAdded", addSplitsFromVoice, false, [] (const TempDir& d) { return writeLayers (d, "two.voi", { 0, 1 }); },
      "fromVoice 0" },
    { "UnreadableKitFile", addSplitsFromKit, true,
      [] (const TempDir& d) {
          d.child ("bad.kit").replaceWithText ("no kit");
          return d.child ("bad.kit");
      },
      "fromKit -1" },
};

// Runs each job case inside the Voice page fixture, which supplies dir, voice and waitForJob.
class VoiceJob : public VoicePageTest, public ::testing::WithParamInterface<JobCase>
{
};

TEST_P (VoiceJob, ADelegateAddedTwiceHearsItsResultOnceBeforeMidiIsLetThrough)
{
    const auto& c = GetParam();
    // The case's kit flag sets whether the current voice is a kit before the job starts.
    voice->resetVoice (c.kit, false, true);
    ResultRecorder recorder;
    auto* window = new VoiceWaitingWindow (c.kind);
    window->setFilePath (c.file (dir).getFullPathName());
    window->setTargetNote (42);
    // The same delegate is added twice; the single expected line shows it still hears each result
    // once.
    window->addDelegate (&recorder);
    window->addDelegate (&recorder);
    window->launchThread();
    EXPECT_TRUE (VoiceWaitingWindow::isBusy());
    ASSERT_TRUE (waitForJob());

    EXPECT_EQ (recorder.received(), juce::StringArray (c.expected));
    // Exactly one posted check ran, and it found the window still busy when the message thread
    // handled the result.
    EXPECT_EQ (recorder.busyWhenHandled, std::vector<bool> ({ true })) << "MIDI stays held until the result is handled";
}

INSTANTIATE_TEST_SUITE_P (Jobs, VoiceJob, ::testing::ValuesIn (jobCases),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace

TEST_F (VoicePageTest, MidiWhileAJobIsHeldOpenReachesNothing)
{
    main->setPage (3);
    click (*page->getFrontPage()->getGeneralVoiceButton());
    // The voice gets a split of its own, and before keeps its serialized form so the test can show
    // later that answering NO left it unchanged.
    addSplit (*voice->voiceSplits, makeDrumSplit (35, { voice->buffer->addSampleNamed (sampleBytes (64, 99), 44100, 16, false) }));
    // Ten layers, range (0, 9), are enough for the job to ask the Too_Many_Layers_Hint question,
    // as the wait below relies on.
    const auto file = writeLayers (dir, "ten.voi", range (0, 9));
    const auto before = voice->serialize();

    PlayedNotes played;
    // A note-on (status 0x90) for key 62 at velocity 90, sounded before the job starts.
    fromKeyboard ({ 0x90, 62, 90 });
    ASSERT_TRUE (voice->isNoteSounding (62));

    // Holding the question keeps the job waiting on it, so the MIDI below arrives while the job is
    // still running.
    boxes.hold ("Too_Many_Layers_Hint");
    ResultRecorder recorder;
    auto* window = new VoiceWaitingWindow (addSplitsFromVoice);
    window->setFilePath (file.getFullPathName());
    window->addDelegate (&recorder);
    window->launchThread();
    EXPECT_FALSE (voice->isNoteSounding (62)) << "held keys are released before the job starts";
    ASSERT_TRUE (pumpUntil ([this] { return boxes.isAsking ("Too_Many_Layers_Hint"); }));

    // A note-on, a system-exclusive message and a pitch-bend follow; none may light a key, sound a
    // note, add to the played count or change panel sustain.
    const int onsBefore = played.ons;
    fromKeyboard ({ 0x90, 60, 90 });
    fromKeyboard ({ 0xF0, 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0B, 0x01, 0x01, 0xF7 });
    fromKeyboard ({ 0xE0, 0x00, 0x70 });
    EXPECT_FALSE (keyLit (60));
    EXPECT_FALSE (voice->isNoteSounding (60));
    EXPECT_EQ (played.ons.load(), onsBefore);
    EXPECT_EQ (voice->panelSustainOn, 0);

    // The question is let go and answered NO, so the job ends with the splitsDeclined result.
    boxes.release ("Too_Many_Layers_Hint");
    boxes.answer ("Too_Many_Layers_Hint", "NO");
    ASSERT_TRUE (waitForJob());
    EXPECT_TRUE (boxes.sawKey ("Confirm", "Too_Many_Layers_Hint"));
    EXPECT_EQ (recorder.received(), juce::StringArray ("fromVoice " + juce::String (splitsDeclined)));
    EXPECT_EQ (voice->serialize(), before) << "NO added nothing";

    // Once the result has been handled, a note-on is let through again.
    fromKeyboard ({ 0x90, 64, 90 });
    EXPECT_TRUE (voice->isNoteSounding (64)) << "MIDI plays again once the result was handled";
    EXPECT_TRUE (keyLit (64));
}
