// The voice model: new documents, unsaved changes, played splits, the
// parameter image and its listeners, root notes.
#include "voice/model/VoiceManager.h"

#include "voice/model/VoiceModelFixtures.h"
#include "voice/preview/VoiceAudition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace voicefix;

namespace
{
// Each test starts with the effect definitions loaded. loadBuiltInEffects returns early once the
// insert effects are filled, so running SetUp again in every test does not reload the table.
class VoiceModel : public ::testing::Test
{
protected:
    void SetUp() override { loadBuiltInEffects(); }
};

// Implements both listener interfaces and only counts calls, so a test can register one object in
// the generator list, the velocity list or both, and then check how many of each callback arrived.
struct CountingDelegate : GeneratorDelegate, RealTimeVelDelegate
{
    int changed = 0, noteOn = 0, noteOff = 0, velocity = 0;
    void generatorChanged() override { ++changed; }
    void generatorNoteOn (int, int) override { ++noteOn; }
    void generatorNoteOff (int) override { ++noteOff; }
    void realTimeVelocityChanged() override { ++velocity; }
};

// An empty image means nothing was committed, or the image was cleared, and gives no records. A
// non-empty image that readImage cannot parse fails the test through EXPECT_NE and also gives no
// records, so a caller's size assertion fails instead of dereferencing null.
std::vector<InstrumentSplitRecord> imageRecords (const VoiceBuffer& buffer)
{
    const auto image = buffer.copyParameterImage();
    if (image.empty())
        return {};
    auto block = QRN_Parameter_R8::readImage (image.data(), image.size(), 0);
    EXPECT_NE (block, nullptr);
    return block != nullptr ? block->records : std::vector<InstrumentSplitRecord>{};
}

// In the constructor the first flag picks voice or kit and the second picks the plain or variant
// form. That gives .vpi for a variant voice, .kit for a plain kit and .kpt for a variant kit. The
// voice and the kit differ at common[2] and common[5].
TEST_F (VoiceModel, NewVoiceAndKitHaveTheirBankGroupAndEmptyKeys)
{
    VoiceManager voice (false, true, true, std::make_shared<VoiceBuffer> (32));
    EXPECT_EQ (voice.common[2], 111);
    EXPECT_EQ (voice.common[5], 8);
    EXPECT_EQ (voice.fileExtension(), ".vpi");
    EXPECT_EQ (voice.selectedDrumNote, 1);
    // For a voice, currentSplits is the voice's own set whatever selectedDrumNote holds. For a kit
    // it follows selectedDrumNote, as the check on key 40 shows.
    EXPECT_EQ (voice.currentSplits(), voice.voiceSplits);

    VoiceManager kit (true, false, true, std::make_shared<VoiceBuffer> (32));
    EXPECT_EQ (kit.common[2], 110);
    EXPECT_EQ (kit.common[5], 10);
    EXPECT_EQ (kit.fileExtension(), ".kit");
    for (const auto& note : kit.drumNotes)
    {
        ASSERT_NE (note, nullptr);
        EXPECT_FALSE (note->splits->hasAnySplit());
    }
    kit.selectedDrumNote = 40;
    EXPECT_EQ (kit.currentSplits(), kit.drumNotes[40]->splits);

    // With a null buffer the manager creates its own, with the same 32-byte alignment the tests
    // pass in explicitly.
    VoiceManager variantKit (true, true, true, nullptr);
    EXPECT_EQ (variantKit.fileExtension(), ".kpt");
    ASSERT_NE (variantKit.buffer, nullptr);
    EXPECT_EQ (variantKit.buffer->getAlignment(), 32u);
}

TEST_F (VoiceModel, CommonDefaultsFollowTheEffectDefinitions)
{
    VoiceCommonBlock block;
    // Filling with 0x55 first means that every byte compared below must have been written by
    // setDefaults, not left from zero-initialisation.
    block.bytes.fill (0x55);
    block.setDefaults();
    // Byte 9 of this list (position 5 here) is 64, the value isModified treats as unchanged in the
    // next test.
    const Bytes expected4To27 = {0, 8, 100, 40, 0, 64, 64, 64, 64, 64, 64, 64, 64, 64, 0, 0, 0, 18, 1, 90, 85, 100, 64, 64};
    EXPECT_EQ (Bytes (block.bytes.begin() + 4, block.bytes.begin() + 28), expected4To27);
    EXPECT_EQ (block[0], 0);

    // The EQ parameters from the first preset of the EQ type, by key.
    const auto* definitions = getVoiceParameterDefinitions();
    const auto& eq = *definitions->effectTable.channelEffects.front();
    // Each EQ parameter's default is the midiValue of the value-list item picked by the first
    // subtype's defaultIndices[i]. eqParameterValue reads it back out of the block, and the
    // parameter key is printed when a value differs.
    for (size_t i = 0; i < eq.parameters.size(); ++i)
    {
        const int index = eq.subTypes.front().defaultIndices[i];
        EXPECT_EQ (definitions->eqParameterValue (block, (int) i),
                   eq.parameters[i].valueList->items[(size_t) index].midiValue)
            << eq.parameters[i].key;
    }
    // The seven bytes 34 to 40 are expected to hold 0xFF.
    for (size_t i = 34; i <= 40; ++i)
        EXPECT_EQ (block[i], 0xFF) << i;

    // The first insertion type ("Bypass") has no parameters.
    const auto& bypass = *definitions->effectTable.insertEffects.front();
    // The insert type number goes to byte 41 and its subtype number to byte 52. Because Bypass has
    // no parameters, all ten bytes 42 to 51 between them stay 0xFF.
    EXPECT_EQ (block[41], (uint8_t) bypass.number);
    EXPECT_EQ (block[52], (uint8_t) bypass.subTypes.front().number);
    for (size_t i = 42; i < 52; ++i)
        EXPECT_EQ (block[i], 0xFF) << i;

    // Comparing the range from byte 53 to the end against thirteen values also fixes the block's
    // length at 66 bytes.
    const Bytes expected53To65 = {2, 64, 80, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0};
    EXPECT_EQ (Bytes (block.bytes.begin() + 53, block.bytes.end()), expected53To65);
}

TEST_F (VoiceModel, EffectDefaultsFillThePresetsParameterWords)
{
    const auto& types = getVoiceParameterDefinitions()->effectTable.insertEffects;
    ASSERT_GT (types.size(), 1u);
    const auto& reverb = *types[1];
    ASSERT_FALSE (reverb.subTypes.empty());
    VoiceCommonBlock block;
    block.setDefaults();
    // Picks insert type index 1, subtype 0. The effect's parameters are written as five 16-bit
    // words at bytes 42, 44, 46, 48 and 50.
    applyEffectDefaultsToCommon (block, 1, 0);
    EXPECT_EQ (block[41], (uint8_t) reverb.number);
    EXPECT_EQ (block[52], (uint8_t) reverb.subTypes[0].number);
    for (size_t i = 0; i < 5; ++i)
    {
        // A slot past the type's parameter count, or one whose default index is negative, holds
        // 0xFFFF. Otherwise it holds the default item's midiValue, so for i = 4 the word at byte
        // 50 is checked.
        int expected = 0xFFFF;
        if (i < reverb.parameters.size() && reverb.subTypes[0].defaultIndices[i] >= 0)
            expected = reverb.parameters[i].valueList->items[(size_t) reverb.subTypes[0].defaultIndices[i]].midiValue;
        EXPECT_EQ (block.word (42 + 2 * i), expected) << i;
    }

    applyHarmonyPresetToCommon (block, 1, 2); // "Echo 8"
    // The harmony preset call writes 13 into byte 61 and 8 into byte 62.
    EXPECT_EQ (block[61], 13);
    EXPECT_EQ (block[62], 8);
}

TEST_F (VoiceModel, ModifiedFollowsTheSerialisedForm)
{
    VoiceManager voice (false, false, true, std::make_shared<VoiceBuffer> (32));
    // isModified compares the current serialised form with the saved one, not a dirty flag.
    // Setting common[9] to 10 marks the voice modified, and putting back its default of 64 clears
    // it again.
    EXPECT_FALSE (voice.isModified());

    voice.common[9] = 10;
    EXPECT_TRUE (voice.isModified());
    voice.common[9] = 64;
    EXPECT_FALSE (voice.isModified());

    const int s = voice.buffer->addSampleNamed (sampleBytes (32, 9), 44100, 16, false);
    // The sample is stored in the buffer, but until a split refers to it the serialised bytes stay
    // the same.
    EXPECT_FALSE (voice.isModified()) << "a stored sample that no split uses is not part of the file";
    addSplit (*voice.voiceSplits, makeSplit (0, 0, 127, {s}));
    EXPECT_TRUE (voice.isModified());
    // Clearing the layers brings the split set back to its saved empty form, so the voice is
    // unmodified again.
    voice.voiceSplits->clearLayers();
    EXPECT_FALSE (voice.isModified());

    // The same for a scrambled kit.
    VoiceManager kit (true, true, true, std::make_shared<VoiceBuffer> (32));
    EXPECT_FALSE (kit.isModified());
    fillKit (kit);
    EXPECT_TRUE (kit.isModified());
    // Resetting the filled kit returns it to the saved form of a new kit.
    kit.resetVoice (true, true, false);
    EXPECT_FALSE (kit.isModified());
}

TEST_F (VoiceModel, NewVoiceEmptiesTheImageAndOptionallyTheSamples)
{
    auto buffer = std::make_shared<VoiceBuffer> (32);
    // The CurrentVoice and the test share one buffer, so the image written by commitVoiceToBuffer
    // and the sample count can be read straight from it.
    CurrentVoice voice (buffer);
    voice.buffer->addSampleNamed (sampleBytes (32, 1), 44100, 16, false);
    addSplit (*voice.voiceSplits, makeSplit (0, 0, 127, {0}));
    commitVoiceToBuffer (voice);
    EXPECT_FALSE (buffer->copyParameterImage().empty());

    // This newVoice call clears the parameter image but keeps the stored sample, so the count
    // stays at 1.
    voice.newVoice (false, false, false);
    EXPECT_TRUE (buffer->copyParameterImage().empty());
    EXPECT_EQ (buffer->getNumSamples(), 1u);
    // This call also removes the stored samples. The result is a kit, as common[5] of 10 matches
    // the kit in the first test.
    voice.newVoice (true, false, true);
    EXPECT_EQ (buffer->getNumSamples(), 0u);
    EXPECT_EQ (voice.common[5], 10);
}

TEST_F (VoiceModel, KitKeysPlayOnlyOnTheirOwnKey)
{
    CurrentVoice kit (std::make_shared<VoiceBuffer> (32));
    kit.newVoice (true, false, true);
    const int s = kit.buffer->addSampleNamed (sampleBytes (32, 1), 44100, 16, false);
    auto split = makeSplit (2, 0, 127, {s});
    // Bit 7 of keyHigh is a flag bit that must survive when the keys are rewritten.
    split->records[0].head.keyHigh |= 0x80; // flag bits stay
    addSplit (*kit.drumNotes[5]->splits, split);
    kit.drumNotes[5]->splits->repeat = 0;

    // playableSplits builds a new set in which each kit key's splits are narrowed to that key
    // alone. For key 5 the stored low becomes 4 and the high becomes 5, and the flag bits in the
    // high key are kept. The key's own split is left untouched.
    const auto played = kit.playableSplits();
    ASSERT_EQ (played->layers[2].size(), 1u);
    const auto& head = played->layers[2][0]->records[0].head;
    EXPECT_EQ (head.keyLow, 4);
    EXPECT_EQ (head.keyHigh, 0x80 | 5);
    // Key 5's repeat of 0 is not used for the played set. The played set takes its repeat value
    // from key 127, which is still 1 here.
    EXPECT_EQ (played->repeat, 1) << "the played set takes key 127's switch";
    EXPECT_EQ (kit.drumNotes[5]->splits->layers[2][0]->records[0].head.keyLow, 0) << "the key's own split is unchanged";

    // Committing a kit writes the played set, with its rewritten keys, into the image.
    commitVoiceToBuffer (kit);
    const auto records = imageRecords (*kit.buffer);
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].head.keyLow, 4);
    EXPECT_EQ (records[0].head.keyHigh, 0x80 | 5);

    // A voice plays its own set.
    VoiceManager voice (false, false, true, std::make_shared<VoiceBuffer> (32));
    // For a voice no new set is built: the same pointer comes back.
    EXPECT_EQ (voice.playableSplits(), voice.voiceSplits);
}

TEST_F (VoiceModel, BankSplitsComeFirstAndExcludedOnesOnlyInFiles)
{
    R8iInfoUse splits;
    addSplit (splits, makeSplit (0, 0, 40, {0}));
    addSplit (splits, makeSplit (0, 40, 127, {1}, 1));
    auto excluded = makeSplit (1, 0, 127, {2});
    excluded->excluded = 1;
    addSplit (splits, excluded);

    // With false, the saved order is used: bank splits first (sample 1, fromBank 1), then the
    // other splits in layer order (sample 0), then the excluded split (sample 2). With true, only
    // played splits are gathered and the excluded split is dropped, leaving two.
    const auto saved = gatherSplitRecords (splits, false);
    ASSERT_EQ (saved.size(), 3u);
    EXPECT_EQ (saved[0].sampleIndex, 1);
    EXPECT_EQ (saved[1].sampleIndex, 0);
    EXPECT_EQ (saved[2].sampleIndex, 2);
    const auto played = gatherSplitRecords (splits, true);
    ASSERT_EQ (played.size(), 2u);
    EXPECT_EQ (played[0].sampleIndex, 1);
    EXPECT_EQ (played[1].sampleIndex, 0);

    // Duplicates are removed and the result is sorted: indices 2, 1, 0, 1 give 0, 1, 2.
    EXPECT_EQ (usedSampleIndices ({saved[2], saved[0], saved[1], saved[0]}), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F (VoiceModel, ImageRecordsCarryTheSampleAndTheRecomputedFlags)
{
    CurrentVoice voice (std::make_shared<VoiceBuffer> (32));
    auto& buffer = *voice.buffer;
    // The 10-byte first sample takes pool offset 0. The next sample starts at 32, the buffer's
    // alignment.
    buffer.addSampleNamed (sampleBytes (10, 1), 44100, 16, false);   // 0 at pool offset 0
    buffer.addSampleNamed (sampleBytes (20, 2), 22050, 8, false);    // 1 at 32
    buffer.addSampleNamed (sampleBytes (20, 3), 22050, 24, false);   // 2: neither 8 nor 16 bit
    auto sixteen = makeSplit (0, 0, 50, {0});
    auto eight = makeSplit (0, 50, 127, {1});
    auto wide = makeSplit (1, 0, 127, {2});
    // A split with sample index -1 has no stored sample, but it still produces a record, which is
    // why three of the four splits remain.
    auto silent = makeSplit (2, 0, 127, {-1});
    eight->setPegOn (1);
    eight->setFlfoOn (1);
    eight->setEgTime (0, 1, 5);
    eight->setEgTime (2, 2, 0);
    eight->setLfoDelay (1, 3);
    eight->setLfoFadeIn (1, 27);
    for (auto& split : {sixteen, eight, wide, silent})
        addSplit (*voice.voiceSplits, split);
    voice.voiceSplits->repeat = 0;

    // Commit recomputes the wave addresses and the flag bits from the samples and the split
    // settings. The 16-bit sample's loop frame 4 becomes byte 8 and its end frame 10 becomes byte
    // 20.
    commitVoiceToBuffer (voice);
    const auto records = imageRecords (buffer);
    ASSERT_EQ (records.size(), 3u) << "the 24-bit split is left out";

    const auto& a = records[0].parameters;
    EXPECT_EQ (a.sampleFormat(), 0);
    EXPECT_EQ (a.waveAddress.startOffset.get(), 0u);
    EXPECT_EQ (a.waveAddress.loopOffset.get(), 8u);
    EXPECT_EQ (a.waveAddress.endOffset.get(), 20u);

    const auto& b = records[1].parameters;
    EXPECT_EQ (b.sampleFormat(), 1);
    // Envelope 0 of setEgTime maps to peg and envelope 2 to aeg. LFO 1 maps to flfo.
    EXPECT_EQ (b.waveAddress.loopOffset.get(), 32u + 4u) << "8-bit frames are bytes, plus the pool offset";
    EXPECT_EQ (b.waveAddress.endOffset.get(), 32u + 10u);
    EXPECT_EQ (b.peg.segments[1].time, 5) << "a time of 5 stays 5";
    EXPECT_EQ (b.aeg.segments[2].time, 0x80) << "a time of 0 gets bit 7";
    // Segment 0 of aeg also gets bit 7, by the same rule as a time of 0.
    EXPECT_EQ (b.aeg.segments[0].time, 0x80);
    EXPECT_EQ (b.flfo.waveType & 0xF0, 0x80 | 0x40 | 0x20) << "delay, fade-in and byte 6 set";
    EXPECT_EQ (b.plfo.waveType & 0xF0, 0x20) << "the default LFO: byte 6 only";

    // With repeat 0 on the split set, bit 7 of keyLow is set on every record. Only the final
    // record carries the last-record mark.
    for (const auto& r : records)
        EXPECT_NE (r.head.keyLow & 0x80, 0) << "Repeat off";
    EXPECT_FALSE (records[0].head.lastRecord());
    EXPECT_FALSE (records[1].head.lastRecord());
    EXPECT_TRUE (records[2].head.lastRecord());
}

TEST_F (VoiceModel, ExportTakesTheSavedRecordsWithTheGivenSamples)
{
    R8iInfoUse splits;
    addSplit (splits, makeSplit (0, 0, 60, {1}));
    addSplit (splits, makeSplit (0, 60, 127, {0}, 1));
    auto excluded = makeSplit (1, 0, 127, {-1});
    excluded->excluded = 1;
    addSplit (splits, excluded);

    auto sixteen = std::make_shared<QRN_Sample>();
    sixteen->dataOffset = 4096;
    sixteen->bitsPerSample = 16;
    auto eight = std::make_shared<QRN_Sample>();
    eight->dataOffset = 64;
    eight->bitsPerSample = 8;

    // The block already holds one record, so the exported records are appended at positions 1 to
    // 3.
    QRN_Parameter_R8 block;
    block.appendRecord (InstrumentSplitRecord{});
    // Samples are looked up by sampleIndex in the given list. The bank split (sample 0) gets the
    // 16-bit sample and comes first, the other split (sample 1) gets the 8-bit one, and the
    // excluded split with index -1 gets null.
    exportSplitsToParameterBlock (splits, block, {sixteen, eight});
    ASSERT_EQ (block.records.size(), 4u) << "appended; the excluded split is included";
    EXPECT_EQ (block.records[1].getSample(), sixteen) << "the bank split first";
    EXPECT_EQ (block.records[2].getSample(), eight);
    EXPECT_EQ (block.records[3].getSample(), nullptr);
    EXPECT_TRUE (block.records[3].head.lastRecord());

    // 16-bit frames are two bytes; the sample's offset is added when packing.
    const auto& p = block.records[1].parameters;
    // Before packing, the offsets are relative to the sample: loop frame 4 at two bytes a frame is
    // 8, and the 8-bit end frame 10 is 10.
    EXPECT_EQ (p.waveAddress.loopOffset.get(), 8u);
    EXPECT_EQ (p.sampleFormat(), 0);
    EXPECT_EQ (block.records[2].parameters.sampleFormat(), 1);
    EXPECT_EQ (block.records[2].parameters.waveAddress.endOffset.get(), 10u);
    // writeImage adds each sample's dataOffset, so after reading the image back the 16-bit loop
    // offset is 4096 + 8 = 4104.
    const auto image = block.writeImage (0);
    const auto read = QRN_Parameter_R8::readImage (image.data(), image.size(), 0);
    ASSERT_NE (read, nullptr);
    ASSERT_EQ (read->records.size(), 4u);
    EXPECT_EQ (read->records[1].parameters.waveAddress.loopOffset.get(), 4096u + 8u);
}

TEST_F (VoiceModel, CommitNotifiesWhileTheEngineHasNotTakenTheImage)
{
    auto buffer = std::make_shared<VoiceBuffer> (32);
    CurrentVoice voice (buffer);
    CountingDelegate listener;
    // Registering the same listener twice keeps one entry, as the single call below shows.
    voice.addGeneratorDelegate (&listener);
    voice.addGeneratorDelegate (&listener);
    const int s = buffer->addSampleNamed (sampleBytes (32, 1), 44100, 16, false);
    addSplit (*voice.voiceSplits, makeSplit (0, 0, 127, {s}));

    commitVoiceToBuffer (voice);
    EXPECT_EQ (listener.changed, 1) << "added twice, called once";
    commitVoiceToBuffer (voice);
    // A second commit of the same image notifies again because the engine has not yet marked the
    // image as loaded.
    EXPECT_EQ (listener.changed, 2) << "the engine has not reloaded yet";

    // The temporary RenderPass marks the image as loaded, as the engine does after taking it. From
    // then on, only a commit whose image differs notifies.
    VoiceBuffer::RenderPass (*buffer).markImageLoaded();
    commitVoiceToBuffer (voice);
    EXPECT_EQ (listener.changed, 2) << "same image, already taken";
    voice.voiceSplits->layers[0][0]->setLevel (50);
    commitVoiceToBuffer (voice);
    EXPECT_EQ (listener.changed, 3);

    voice.removeGeneratorDelegate (&listener);
    voice.voiceSplits->layers[0][0]->setLevel (60);
    commitVoiceToBuffer (voice);
    EXPECT_EQ (listener.changed, 3) << "a removed listener is not called";
}

TEST_F (VoiceModel, RemovedListenersAreNotCalledAgain)
{
    CurrentVoice voice (std::make_shared<VoiceBuffer> (32));
    CountingDelegate first, second;
    voice.addGeneratorDelegate (&first);
    voice.addGeneratorDelegate (&second);
    voice.addRealTimeVelDelegate (&first);
    voice.addRealTimeVelDelegate (&first);

    voice.notifyGeneratorNoteOn (60, 100);
    voice.notifyGeneratorNoteOff (60);
    // Both generator listeners receive each note on and each note off, 2 + 2 = 4 in all.
    EXPECT_EQ (first.noteOn + second.noteOn + first.noteOff + second.noteOff, 4);

    // With true, a velocity listener is called only when the value actually changes, so repeating
    // 90 calls nothing. With false no velocity call arrives at all.
    voice.setAuditionVelocity (90, true);
    EXPECT_EQ (first.velocity, 1);
    EXPECT_EQ (voice.auditionVelocity, 90);
    voice.setAuditionVelocity (90, true);
    EXPECT_EQ (first.velocity, 1) << "unchanged velocity";
    voice.setAuditionVelocity (80, false);
    EXPECT_EQ (first.velocity, 1);

    voice.removeRealTimeVelDelegate (&first);
    voice.removeGeneratorDelegate (&first);
    // first is now out of both lists, so neither the velocity change nor the generator change
    // reaches it. second, still registered, counts the change.
    voice.setAuditionVelocity (70, true);
    voice.notifyGeneratorChanged();
    EXPECT_EQ (first.velocity, 1);
    EXPECT_EQ (first.changed, 0);
    EXPECT_EQ (second.changed, 1);
}

// A listener that removes itself while being called, and one destroyed on
// another thread while a worker keeps notifying: neither is called afterwards.
TEST_F (VoiceModel, ListenersMayLeaveWhileAWorkerNotifies)
{
    CurrentVoice voice (std::make_shared<VoiceBuffer> (32));
    struct Leaving : GeneratorDelegate
    {
        CurrentVoice* voice = nullptr;
        int calls = 0;
        void generatorChanged() override
        {
            ++calls;
            // The listener removes itself from inside the notification. The first notify still
            // reaches staying, and the second notify does not reach leaving.
            voice->removeGeneratorDelegate (this);
        }
    } leaving;
    leaving.voice = &voice;
    CountingDelegate staying;
    voice.addGeneratorDelegate (&leaving);
    voice.addGeneratorDelegate (&staying);
    voice.notifyGeneratorChanged();
    voice.notifyGeneratorChanged();
    EXPECT_EQ (leaving.calls, 1);
    EXPECT_EQ (staying.changed, 2);

    struct Guarded : GeneratorDelegate
    {
        std::atomic<bool> alive{true};
        std::atomic<int> callsAfterDeath{0};
        void generatorChanged() override
        {
            if (!alive)
                ++callsAfterDeath;
        }
    };
    // A worker thread notifies in a loop while the main thread adds and removes a stack listener
    // 200 times. Once removeGeneratorDelegate has returned, no call may land in the listener:
    // alive is cleared only after removal, and any later call counts. The object is destroyed at
    // the end of each round.
    std::atomic<bool> stop{false};
    std::thread worker ([&] {
        while (!stop)
        {
            voice.notifyGeneratorChanged();
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 200; ++round)
    {
        Guarded guarded;
        voice.addGeneratorDelegate (&guarded);
        std::this_thread::yield();
        voice.removeGeneratorDelegate (&guarded);
        guarded.alive = false;
        std::this_thread::yield();
        EXPECT_EQ (guarded.callsAfterDeath.load(), 0);
    }
    stop = true;
    worker.join();
}

// build fills an empty split set, and valid is what isValidDrumNoteSplits must return. name
// becomes the test's suffix.
struct DrumRuleCase
{
    const char* name;
    std::function<void (R8iInfoUse&)> build;
    bool valid;
};

class DrumKeyRule : public ::testing::TestWithParam<DrumRuleCase>
{
};

TEST_P (DrumKeyRule, Applies)
{
    R8iInfoUse splits;
    GetParam().build (splits);
    EXPECT_EQ (isValidDrumNoteSplits (splits), GetParam().valid);
}

// Taken together, the cases give the drum-key rule: at least one split; layers 0 to 19 only; one
// split per layer; stored keys 0 to 127 once bit 7 is masked off; key-off not set; amplitude EG
// segment 4's time equal to segment 3's; and at least one record.
INSTANTIATE_TEST_SUITE_P (
    VoiceModel, DrumKeyRule,
    ::testing::Values (
        DrumRuleCase{"OneFullSplit", [] (R8iInfoUse& s) { addSplit (s, makeDrumSplit (0, {0})); }, true},
        DrumRuleCase{"StereoPairsInTwentyLayers",
                     [] (R8iInfoUse& s)
                     {
                         // Every allowed layer holds one stereo pair, which is the largest set
                         // still valid.
                         for (int layer = 0; layer < 20; ++layer)
                             addSplit (s, makeDrumSplit (layer, {0, 1}));
                     },
                     true},
        DrumRuleCase{"NoSplit", [] (R8iInfoUse&) {}, false},
        DrumRuleCase{"Layer20", [] (R8iInfoUse& s) { addSplit (s, makeDrumSplit (20, {0})); }, false},
        DrumRuleCase{"TwoSplitsInALayer",
                     [] (R8iInfoUse& s)
                     {
                         addSplit (s, makeDrumSplit (1, {0}));
                         addSplit (s, makeDrumSplit (1, {1}));
                     },
                     false},
        DrumRuleCase{"NotFromKey0",
                     [] (R8iInfoUse& s)
                     {
                         auto split = makeDrumSplit (0, {0});
                         // A stored low of 36 instead of 0 makes the split fail.
                         split->setKeyLowRaw (36);
                         addSplit (s, split);
                     },
                     false},
        DrumRuleCase{"NotToKey127",
                     [] (R8iInfoUse& s)
                     {
                         auto split = makeDrumSplit (0, {0});
                         split->setKeyHigh (60);
                         addSplit (s, split);
                     },
                     false},
        DrumRuleCase{"FlagBitsDoNotCount",
                     [] (R8iInfoUse& s)
                     {
                         auto split = makeDrumSplit (0, {0});
                         // 0x80 masks to 0 and 0xFF masks to 127, so the split still covers the
                         // full range.
                         split->records[0].head.keyLow = 0x80;
                         split->records[0].head.keyHigh = 0xFF;
                         addSplit (s, split);
                     },
                     true},
        DrumRuleCase{"KeyOff",
                     [] (R8iInfoUse& s)
                     {
                         auto split = makeDrumSplit (0, {0});
                         split->setKeyOffFlag (true);
                         addSplit (s, split);
                     },
                     false},
        DrumRuleCase{"ReleaseTimeDiffers",
                     [] (R8iInfoUse& s)
                     {
                         auto split = makeDrumSplit (0, {0});
                         // One step more on segment 4 breaks the equal-time rule that
                         // makeDrumSplit sets up.
                         split->setEgTime (2, 4, split->egTime (2, 3) + 1);
                         addSplit (s, split);
                     },
                     false},
        DrumRuleCase{"SplitWithoutRecords",
                     [] (R8iInfoUse& s) { addSplit (s, std::make_shared<SplitGroup> (0, 0)); }, false}),
    [] (const auto& info) { return std::string (info.param.name); });

struct RootCase
{
    double rate;
    int coarse;
    int fine;
    int root;
};

class RootNote : public ::testing::TestWithParam<RootCase>
{
};

// The second check converts the root to an offset and back, and expects the same root.
TEST_P (RootNote, ConvertsBothWays)
{
    const auto& c = GetParam();
    EXPECT_EQ (rootFromPitchOffset (c.rate, c.coarse, c.fine), c.root);
    const auto offset = pitchOffsetFromRoot (c.root, c.rate);
    EXPECT_EQ (rootFromPitchOffset (c.rate, offset.coarse, offset.fine), c.root);
}

// The cases fit root = 64 + 12·log2(rate/44100) − coarse − fine/128, rounded and kept within 0 to
// 127. At 22050 Hz this gives 64 − 12 = 52. With coarse 4 and fine 64 it gives 59.5, which rounds
// to 60, while fine 65 gives 59. Coarse -64 would give 128 and is limited to 127.
INSTANTIATE_TEST_SUITE_P (VoiceModel, RootNote,
                          ::testing::Values (RootCase{44100, 0, 0, 64}, RootCase{44100, 4, 0, 60},
                                             RootCase{22050, 0, 0, 52}, RootCase{88200, 0, 0, 76},
                                             RootCase{44100, 4, 64, 60} /* half a semitone rounds up */,
                                             RootCase{44100, 4, 65, 59}, RootCase{44100, -64, 0, 127},
                                             RootCase{44100, 127, 0, 0} /* limited */));

TEST_F (VoiceModel, PitchOffsetsOfWholeAndFractionalRoots)
{
    // The offset is taken from root 64 at the given rate: at 44100 Hz, root 60 gives coarse 4 and
    // fine 0.
    auto offset = pitchOffsetFromRoot (60, 44100);
    EXPECT_EQ (offset.coarse, 4);
    EXPECT_EQ (offset.fine, 0);
    offset = pitchOffsetFromRoot (64, 48000); // 12 x log2 (48000 / 44100) = 1.468 semitones
    EXPECT_EQ (offset.coarse, 1);
    // The 0.468 of a semitone becomes 0.468 × 128 ≈ 60 fine steps.
    EXPECT_EQ (offset.fine, 60);
    offset = pitchOffsetFromRoot (70, 44100);
    EXPECT_EQ (offset.coarse, -6);
    EXPECT_EQ (offset.fine, 0);
    // 64 + 12·log2(192000/44100) ≈ 89.46 semitones, about 11451 fine steps. That is limited to
    // 8191, which is 63 × 128 + 127.
    offset = pitchOffsetFromRoot (0, 192000); // limited to 8191
    EXPECT_EQ (offset.coarse, 63);
    EXPECT_EQ (offset.fine, 127);
}

TEST_F (VoiceModel, SplitRootNotesUseTheSampleRate)
{
    VoiceManager voice (false, false, true, std::make_shared<VoiceBuffer> (32));
    const int s = voice.buffer->addSampleNamed (sampleBytes (32, 1), 22050, 16, false);
    auto split = makeSplit (0, 0, 127, {s, s});
    // Bit 0 of pitchFine is not part of the fine value, which sits above it. With only bit 0 set,
    // the root at 22050 Hz is still 52.
    split->records[0].parameters.pitch[0].pitchFine = 0x01;
    EXPECT_EQ (voice.splitRootNote (*split), 52);

    // The offset for root 40 at 22050 Hz is 52 − 40 = 12 semitones. Every record in the split gets
    // originalNote 12, its fine bits are zeroed, and bit 0 is left as it was.
    voice.setSplitRootNote (*split, 40);
    for (const auto& r : split->records)
    {
        EXPECT_EQ (r.parameters.pitch[0].originalNote, 12);
        EXPECT_EQ (r.parameters.pitch[0].pitchFine >> 1, 0);
    }
    EXPECT_EQ (split->records[0].parameters.pitch[0].pitchFine & 1, 1) << "bit 0 is kept";
    EXPECT_EQ (voice.splitRootNote (*split), 40);

    // Without a stored sample the entry's rate (44,100 by default) is used.
    auto silent = makeSplit (0, 0, 127, {-1});
    EXPECT_EQ (voice.splitRootNote (*silent), 64);
    // A split with no records gives 60.
    EXPECT_EQ (voice.splitRootNote (SplitGroup (0, 0)), 60);
}

TEST_F (VoiceModel, CurrentVoiceOwnsTheSharedBuffer)
{
    // Repeated calls return the same CurrentVoice, whose buffer is the shared one.
    auto* voice = getCurrentVoice();
    EXPECT_EQ (getCurrentVoice(), voice);
    ASSERT_NE (getSharedVoiceBuffer(), nullptr);
    EXPECT_EQ (voice->buffer, getSharedVoiceBuffer());
    EXPECT_EQ (voice->buffer->getAlignment(), 32u);
    EXPECT_FALSE (voice->isModified());
    EXPECT_EQ (voice->auditionVelocity, 100);
    for (auto note : voice->soundingNotes)
        EXPECT_EQ (note, 0xFF);

    std::weak_ptr<VoiceBuffer> buffer = getSharedVoiceBuffer();
    // After shutdown the accessor gives null and the weak pointer has expired, so no shared_ptr to
    // the old buffer is left.
    shutdownVoiceServices();
    EXPECT_EQ (getSharedVoiceBuffer(), nullptr);
    EXPECT_TRUE (buffer.expired());
}
} // namespace
