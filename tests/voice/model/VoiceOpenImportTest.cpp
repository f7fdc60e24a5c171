// Opening voice and kit files by extension (a failed open changes nothing),
// voice files read into kit keys, WAV files added as splits, the free key
// range search and the copy of a second model's samples.
#include "voice/model/VoiceManager.h"

#include "support/TempDir.h"
#include "voice/model/VoiceModelFixtures.h"
#include "voice/model/WavFixtures.h"
#include "voice/preview/VoiceAudition.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace voicefix;

namespace
{
// Each model gets its own fresh buffer with 32-byte alignment. The flags pick kit or voice and
// variant or plain.
std::shared_ptr<VoiceManager> makeModel (bool kit, bool variant = false)
{
    return std::make_shared<VoiceManager> (kit, variant, true, std::make_shared<VoiceBuffer> (32));
}

bool writeFile (const juce::File& file, const Bytes& bytes)
{
    // The write result is passed back so callers can ASSERT that the file exists before opening
    // it.
    return file.replaceWithData (bytes.data(), bytes.size());
}

Bytes wavFile (uint16_t channels, uint16_t bits, size_t frames, uint16_t tag = 1)
{
    // The data chunk is frames × channels × bits / 8 bytes of ramp data. For example, wavFile (2,
    // 16, 50) carries 200 bytes at 44100 Hz. tag 3 gives a non-PCM format tag.
    return wavfix::buildWav (wavfix::formatPayload (tag, channels, 44100, bits),
                             { { "data", wavfix::rampData (frames * channels * bits / 8) } });
}

// A voice's splits and samples as plain values, to compare documents.
struct DocumentState
{
    // voiceSplits and drumNotes are kept as the same shared_ptrs, so expectSame checks that the
    // very same objects are still installed. The serialised bytes, sample count, pool use,
    // parameter image and saved digest cover what those objects and the buffer contain.
    explicit DocumentState (const VoiceManager& m)
        : isDrumKit (m.isDrumKit), isVariant (m.isVariant), common (m.common), voiceSplits (m.voiceSplits),
          drumNotes (m.drumNotes), bytes (m.serialize()), sampleCount (m.buffer->getNumSamples()),
          poolUsed (m.buffer->getPoolUsed()), image (m.buffer->copyParameterImage()), digest (m.savedDigest)
    {
    }
    void expectSame (const VoiceManager& m) const
    {
        EXPECT_EQ (m.isDrumKit, isDrumKit);
        EXPECT_EQ (m.isVariant, isVariant);
        EXPECT_EQ (m.common, common);
        EXPECT_EQ (m.voiceSplits, voiceSplits);
        // The array of 128 pointers is compared with == inside EXPECT_TRUE rather than printed on
        // failure.
        EXPECT_TRUE (m.drumNotes == drumNotes);
        EXPECT_EQ (m.serialize(), bytes);
        EXPECT_EQ (m.buffer->getNumSamples(), sampleCount);
        EXPECT_EQ (m.buffer->getPoolUsed(), poolUsed);
        EXPECT_EQ (m.buffer->copyParameterImage(), image);
        EXPECT_EQ (m.savedDigest, digest);
    }
    uint8_t isDrumKit, isVariant;
    VoiceCommonBlock common;
    std::shared_ptr<R8iInfoUse> voiceSplits;
    std::array<std::shared_ptr<DrumNoteDataUse>, 128> drumNotes;
    Bytes bytes;
    size_t sampleCount;
    uint32_t poolUsed;
    Bytes image;
    std::string digest;
};

// The open document: a voice with splits and samples, saved, then edited, with
// a parameter image in its buffer.
std::shared_ptr<VoiceManager> openDocument (bool edited)
{
    auto voice = makeModel (false);
    fillVoice (*voice);
    const auto bytes = voice->serialize();
    // The saved state is the voice's own serialisation, so an unedited document reports no
    // changes. Changing common[6] from fillVoice's 90 to 12 makes it modified.
    voice->setSavedState (bytes.data(), bytes.size());
    if (edited)
        voice->common[6] = 12;
    // A four-byte image in the buffer lets the tests see whether an open clears it or leaves it
    // alone.
    voice->buffer->setParameterImage (Bytes { 1, 2, 3, 4 });
    return voice;
}

// --- Opening by extension ----------------------------------------------------------------------

struct OpenCase
{
    const char* extension;
    bool kit, variant;
};

// Prints the extension in gtest's parameter output.
void PrintTo (const OpenCase& c, std::ostream* os) { *os << c.extension; }

class OpenByExtension : public ::testing::TestWithParam<OpenCase>
{
};

TEST_P (OpenByExtension, ReplacesTheDocumentAndItsSamples)
{
    const auto c = GetParam();
    auto source = makeModel (c.kit, c.variant);
    // For voices the variant flag is also passed as withBankSplit, so the .vpi files carry a bank
    // split and the .voi files do not.
    if (c.kit)
        fillKit (*source);
    else
        fillVoice (*source, c.variant);
    const Bytes fileBytes = source->serialize();
    hvtest::TempDir dir;
    const auto file = dir.child (juce::String ("A") + c.extension);
    ASSERT_TRUE (writeFile (file, fileBytes));

    auto target = openDocument (true);
    // An edited document with key 9 selected and an old image shows that a successful open
    // replaces all of this: selection back to 1, form from the file, bytes equal to the file,
    // unmodified, image empty.
    target->selectedDrumNote = 9;
    ASSERT_TRUE (target->openFile (file.getFullPathName()));

    EXPECT_EQ (target->isDrumKit, c.kit ? 1 : 0);
    EXPECT_EQ (target->isVariant, c.variant ? 1 : 0);
    EXPECT_EQ (target->selectedDrumNote, 1);
    EXPECT_EQ (target->serialize(), fileBytes);
    EXPECT_FALSE (target->isModified());
    EXPECT_TRUE (target->buffer->copyParameterImage().empty()) << "the old image must not meet the new samples";
    // Only the file's samples are left in the buffer.
    VoiceManager reread (c.kit, c.variant, true, std::make_shared<VoiceBuffer> (32));
    // The file is read again into a fresh model to get the expected sample count and pool use. The
    // kit readers return true on success and the voice readers return 0.
    ASSERT_TRUE (c.kit ? reread.readKitFromBytes (fileBytes.data(), fileBytes.size(), false)
                                 || reread.readKptFromBytes (fileBytes.data(), fileBytes.size(), false)
                       : reread.readVoiFromBytes (fileBytes.data(), fileBytes.size(), true, false) == 0
                             || reread.readVpiFromBytes (fileBytes.data(), fileBytes.size(), true, false) == 0);
    EXPECT_EQ (target->buffer->getNumSamples(), reread.buffer->getNumSamples());
    EXPECT_EQ (target->buffer->getPoolUsed(), reread.buffer->getPoolUsed());
}

INSTANTIATE_TEST_SUITE_P (VoiceOpen, OpenByExtension,
                          ::testing::Values (OpenCase { ".voi", false, false }, OpenCase { ".VOI", false, false },
                                             OpenCase { ".vpi", false, true }, OpenCase { ".Vpi", false, true },
                                             OpenCase { ".kit", true, false }, OpenCase { ".KIT", true, false },
                                             OpenCase { ".kpt", true, true }, OpenCase { ".kPT", true, true }),
                          [] (const auto& info)
                          {
                              // Drops the leading dot and appends the case index, so ".kPT" at
                              // index 7 is named kPT_7.
                              return std::string (info.param.extension + 1) + "_" + std::to_string (info.index);
                          });

struct FailedOpenCase
{
    const char* name;
    // With no content the case writes nothing, and the test opens a missing.voi that was never
    // created.
    const char* fileName; // empty: the path names nothing
    std::function<Bytes()> content;
};

void PrintTo (const FailedOpenCase& c, std::ostream* os) { *os << c.name; }

Bytes savedKind (bool kit, bool variant)
{
    auto m = makeModel (kit, variant);
    if (kit)
        fillKit (*m);
    else
        fillVoice (*m);
    return m->serialize();
}

std::vector<FailedOpenCase> failedOpenCases()
{
    // Each case fails for one reason: a WAV file, a wrong extension over a valid voice, truncated
    // voice or variant bytes, a kit under a voice extension, a voice under a kit extension, an
    // empty file, or no file at all.
    return {
        { "WaveFile", "a.wav", [] { return wavFile (1, 16, 100); } },
        { "OtherExtension", "a.txt", [] { return savedKind (false, false); } },
        { "VoiceCutShort", "a.voi", [] { auto b = savedKind (false, false); b.resize (b.size() - 7); return b; } },
        { "VariantCutShort", "a.vpi", [] { auto b = savedKind (false, true); b.resize (200); return b; } },
        { "KitNamedAsVoice", "a.voi", [] { return savedKind (true, false); } },
        { "VoiceNamedAsKit", "a.kpt", [] { return savedKind (false, true); } },
        { "EmptyFile", "a.kit", [] { return Bytes(); } },
        { "MissingFile", "", nullptr },
    };
}

class FailedOpen : public ::testing::TestWithParam<FailedOpenCase>
{
};

TEST_P (FailedOpen, LeavesTheOpenDocumentItsSamplesAndItsSavedStateAlone)
{
    hvtest::TempDir dir;
    const auto c = GetParam();
    juce::String path = dir.child ("missing.voi").getFullPathName();
    if (c.content)
    {
        ASSERT_TRUE (writeFile (dir.child (c.fileName), c.content()));
        path = dir.child (c.fileName).getFullPathName();
    }

    // Both an unedited and an edited document are tried, and the modified state must survive the
    // failed open unchanged.
    for (const bool edited : { false, true })
    {
        auto document = openDocument (edited);
        const DocumentState before (*document);
        EXPECT_FALSE (document->openFile (path));
        before.expectSame (*document);
        EXPECT_EQ (document->isModified(), edited);
    }
}

INSTANTIATE_TEST_SUITE_P (VoiceOpen, FailedOpen, ::testing::ValuesIn (failedOpenCases()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (VoiceOpen, AFailedByteOpenerOfEveryKindChangesNothing)
{
    // Every byte opener gets 300 bytes of 0x5A, and the .kpt opener gets a null pointer with size
    // 0. All must fail with the document exactly as before.
    const Bytes garbage (300, 0x5A);
    auto document = openDocument (false);
    const DocumentState before (*document);
    EXPECT_FALSE (document->openVoiBytes (garbage.data(), garbage.size()));
    EXPECT_FALSE (document->openVpiBytes (garbage.data(), garbage.size()));
    EXPECT_FALSE (document->openKitBytes (garbage.data(), garbage.size()));
    EXPECT_FALSE (document->openKptBytes (nullptr, 0));
    before.expectSame (*document);
}

TEST (VoiceOpen, TheCurrentVoiceKeepsItsSharedBuffer)
{
    auto* current = getCurrentVoice();
    const auto shared = current->buffer;
    hvtest::TempDir dir;
    const auto file = dir.child ("kit.kpt");
    ASSERT_TRUE (writeFile (file, savedKind (true, true)));
    // Opening into the current voice keeps the same buffer object, so the shared buffer and the
    // voice stay one.
    ASSERT_TRUE (current->openFile (file.getFullPathName()));
    EXPECT_EQ (current->buffer, shared);
    EXPECT_EQ (getSharedVoiceBuffer(), shared);
    EXPECT_TRUE (current->drumNotes[38]->splits->hasAnySplit());
    // Releases the shared buffer, as the model tests show shutdownVoiceServices does.
    shutdownVoiceServices();
}

// --- A voice file into a kit key ----------------------------------------------------------------

// A voice whose one split suits a drum key: a stereo pair over the full range.
std::shared_ptr<VoiceManager> drumVoice (bool variant)
{
    auto voice = makeModel (false, variant);
    const int a = voice->buffer->addSampleNamed (sampleBytes (90, 21), 44100, 16, false);
    const int b = voice->buffer->addSampleNamed (sampleBytes (70, 22), 32000, 16, false);
    // Layer 0 holds a stereo pair and layer 2 a mono split reusing sample b. Both are full-range
    // drum splits, so the voice meets the drum-key rule.
    addSplit (*voice->voiceSplits, makeDrumSplit (0, { a, b }));
    addSplit (*voice->voiceSplits, makeDrumSplit (2, { b }));
    // A value the kit does not hold, so the test would notice if the voice's common block were
    // copied.
    voice->common[6] = 33;
    return voice;
}

std::shared_ptr<VoiceManager> filledKit()
{
    auto kit = makeModel (true);
    fillKit (*kit);
    // Key 40 gets exclusive group 5 so the test can check that an import keeps the key's own
    // settings.
    kit->drumNotes[40]->exclusiveGroup = 5;
    return kit;
}

TEST (DrumKeyImport, AVoiceInAKeyPlaysTheSameSamples)
{
    for (const bool variant : { false, true })
    {
        SCOPED_TRACE (variant ? ".vpi" : ".voi");
        auto voice = drumVoice (variant);
        hvtest::TempDir dir;
        const auto file = dir.child (variant ? "drum.vpi" : "drum.voi");
        ASSERT_TRUE (writeFile (file, voice->serialize()));

        auto kit = filledKit();
        const auto common = kit->common;
        const auto key38 = kit->drumNotes[38];
        // A result of 0 means the import succeeded. The common block, key 40's exclusive group and
        // key 38's object are unchanged, and voiceSplits now points at key 40's splits.
        ASSERT_EQ (kit->importVoiceIntoDrumNote (40, file.getFullPathName()), 0);
        EXPECT_EQ (kit->common, common) << "the voice's common block is not taken";
        EXPECT_EQ (kit->drumNotes[40]->exclusiveGroup, 5);
        EXPECT_EQ (kit->drumNotes[38], key38);
        EXPECT_EQ (kit->voiceSplits, kit->drumNotes[40]->splits);

        // The image of the kit plays, on key 40 only, what the voice file plays when it is opened.
        auto opened = makeModel (false);
        ASSERT_TRUE (opened->openFile (file.getFullPathName()));
        // The reference image is what the voice file plays when opened as a voice. The imported
        // one is built from key 40's layers alone, and both must have the same number of records.
        const auto played = buildInstrumentImage (*opened->voiceSplits, *opened->buffer);
        R8iInfoUse keyOnly;
        keyOnly.layers = kit->drumNotes[40]->splits->layers;
        const auto imported = buildInstrumentImage (keyOnly, *kit->buffer);
        ASSERT_EQ (imported.records.size(), played.records.size());
        const auto kitImage = buildInstrumentImage (*kit->playableSplits(), *kit->buffer);
        int onKey40 = 0;
        for (const auto& r : kitImage.records)
            onKey40 += (r.head.keyLow & 0x7F) == 39 && (r.head.keyHigh & 0x7F) == 40;
        EXPECT_EQ (onKey40, (int) played.records.size());

        for (size_t i = 0; i < played.records.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto& p = played.records[i];
            const auto& q = imported.records[i];
            EXPECT_EQ (q.parameters, p.parameters);
            EXPECT_EQ (q.head.velocityLow, p.head.velocityLow);
            EXPECT_EQ (q.head.velocityHigh, p.head.velocityHigh);
            const auto ps = p.getSample();
            const auto qs = q.getSample();
            ASSERT_NE (ps, nullptr);
            ASSERT_NE (qs, nullptr);
            EXPECT_EQ (qs->sampleRate, ps->sampleRate);
            EXPECT_EQ (qs->dataEnd - qs->dataOffset, ps->dataEnd - ps->dataOffset);
            // The sample bytes are compared straight from each pool, at each sample's own
            // dataOffset, over the source length.
            const VoiceBuffer::SampleAccess kitPool (*kit->buffer);
            const VoiceBuffer::SampleAccess voicePool (*opened->buffer);
            EXPECT_TRUE (0 == std::memcmp (kitPool.pool() + qs->dataOffset, voicePool.pool() + ps->dataOffset,
                                           (size_t) (ps->dataEnd - ps->dataOffset)));
        }
    }
}

TEST (DrumKeyImport, TheSameVoiceInTwoKeysStoresItsSamplesOnce)
{
    auto voice = drumVoice (false);
    const auto bytes = voice->serialize();
    auto kit = filledKit();
    ASSERT_EQ (kit->importVoiIntoDrumNote (50, bytes.data(), bytes.size()), 0);
    const auto samples = kit->buffer->getNumSamples();
    const auto pool = kit->buffer->getPoolUsed();
    // The second key gets the same samples, so neither the sample count nor the pool use grows.
    ASSERT_EQ (kit->importVoiIntoDrumNote (51, bytes.data(), bytes.size()), 0);
    EXPECT_EQ (kit->buffer->getNumSamples(), samples);
    EXPECT_EQ (kit->buffer->getPoolUsed(), pool);
}

struct DrumImportFailure
{
    const char* name;
    const char* fileName;
    int key;
    std::function<Bytes()> content;
    int expected;
    // intoVoice runs the import on a voice document instead of a kit.
    bool intoVoice = false;
};

void PrintTo (const DrumImportFailure& c, std::ostream* os) { *os << c.name; }

Bytes voiceOnKeys (int low, int high)
{
    auto voice = makeModel (false);
    const int a = voice->buffer->addSampleNamed (sampleBytes (30, 1), 44100, 16, false);
    auto split = makeDrumSplit (0, { a });
    split->setKeyLowRaw (low);
    split->setKeyHigh (high);
    addSplit (*voice->voiceSplits, split);
    return voice->serialize();
}

std::vector<DrumImportFailure> drumImportFailures()
{
    // -1 covers files that are not a readable plain voice, keys outside 0 to 127, and a voice
    // model as the target. -2 covers a readable voice whose splits break the drum-key rule: a
    // 36-to-60 split, or fillVoice's melodic splits.
    return {
        { "KitFile", "k.kit", 40, [] { return savedKind (true, false); }, -1 },
        { "WaveFile", "w.wav", 40, [] { return wavFile (1, 16, 10); }, -1 },
        { "KeyAbove127", "d.voi", 128, [] { return drumVoice (false)->serialize(); }, -1 },
        { "NegativeKey", "d.voi", -1, [] { return drumVoice (false)->serialize(); }, -1 },
        { "VoiceCutShort", "d.voi", 40, [] { auto b = drumVoice (false)->serialize(); b.resize (b.size() - 1); return b; }, -1 },
        { "VariantAsPlain", "d.voi", 40, [] { return drumVoice (true)->serialize(); }, -1 },
        { "SplitOnKeys36To60", "d.voi", 40, [] { return voiceOnKeys (36, 60); }, -2 },
        { "MelodicVoice", "d.vpi", 40, [] { return savedKind (false, true); }, -2 },
        { "IntoAVoiceModel", "d.voi", 40, [] { return drumVoice (false)->serialize(); }, -1, true },
    };
}

class DrumKeyImportFailure : public ::testing::TestWithParam<DrumImportFailure>
{
};

TEST_P (DrumKeyImportFailure, KeepsTheKeyAndTheModel)
{
    const auto c = GetParam();
    hvtest::TempDir dir;
    const auto file = dir.child (c.fileName);
    ASSERT_TRUE (writeFile (file, c.content()));
    auto model = c.intoVoice ? openDocument (false) : filledKit();
    const DocumentState before (*model);
    // On failure neither the split set nor any key object may be replaced, and the serialised
    // document stays byte for byte the same.
    EXPECT_EQ (model->importVoiceIntoDrumNote (c.key, file.getFullPathName()), c.expected);
    EXPECT_EQ (model->voiceSplits, before.voiceSplits);
    EXPECT_TRUE (model->drumNotes == before.drumNotes);
    EXPECT_EQ (model->serialize(), before.bytes);
}

INSTANTIATE_TEST_SUITE_P (DrumKeyImport, DrumKeyImportFailure, ::testing::ValuesIn (drumImportFailures()),
                          [] (const auto& info) { return std::string (info.param.name); });

// --- WAV files as splits ---------------------------------------------------------------------------

struct WaveCase
{
    const char* name;
    // With no content and folder unset, the path names nothing at all.
    std::function<Bytes()> content; // null: no file; a folder when folder is set
    int expected;
    std::function<void (VoiceManager&)> prepare = nullptr;
    bool folder = false;
    std::function<std::shared_ptr<VoiceManager>()> model = nullptr;
};

void PrintTo (const WaveCase& c, std::ostream* os) { *os << c.name; }

void fillEveryLayer (R8iInfoUse& splits, int layers)
{
    for (int layer = 0; layer < layers; ++layer)
        addSplit (splits, makeSplit (layer, 0, 127, { -1 }));
}

std::vector<WaveCase> waveCases()
{
    // The codes are 0 for added, -1 for no free range in any layer, -2 for the buffer refusing the
    // store, -3 for an unreadable or unsupported format, -4 for 8- or 24-bit data, and -5 for no
    // file. The five-byte case still gives -1, so the range search comes before the file is
    // parsed.
    return {
        { "Mono16Bit", [] { return wavFile (1, 16, 100); }, 0 },
        { "Stereo16Bit", [] { return wavFile (2, 16, 100); }, 0 },
        { "NoFreeRangeInAnyLayer", [] { return wavFile (1, 16, 100); }, -1,
          [] (VoiceManager& m) { fillEveryLayer (*m.voiceSplits, 40); } },
        { "NoFreeRangeBeforeTheFileIsLookedAt", [] { return Bytes (5, 1); }, -1,
          [] (VoiceManager& m) { fillEveryLayer (*m.voiceSplits, 40); } },
        { "StoreFails", [] { return wavFile (1, 16, 100); }, -2, nullptr, false,
          []
          {
              // Every further store would pass the 32-bit pool range.
              auto m = std::make_shared<VoiceManager> (false, false, true, std::make_shared<VoiceBuffer> (0xFFFFFFFFu));
              m->buffer->addSampleNamed (sampleBytes (4, 1), 44100, 16, false);
              return m;
          } },
        { "FloatData", [] { return wavFile (1, 32, 10, 3); }, -3 },
        { "ThreeChannels", [] { return wavFile (3, 16, 10); }, -3 },
        { "NotRiff", [] { return Bytes (64, 0x11); }, -3 },
        { "EmptyFile", [] { return Bytes(); }, -3 },
        { "EightBit", [] { return wavFile (1, 8, 10); }, -4 },
        { "TwentyFourBit", [] { return wavFile (2, 24, 10); }, -4 },
        { "MissingFile", nullptr, -5 },
        { "Folder", nullptr, -5, nullptr, true },
    };
}

class WaveImport : public ::testing::TestWithParam<WaveCase>
{
};

TEST_P (WaveImport, GivesItsResultCode)
{
    const auto c = GetParam();
    hvtest::TempDir dir;
    const auto file = dir.child ("take.wav");
    if (c.content)
    {
        const Bytes content = c.content();
        // The file is created first. Empty content leaves that empty file as it is.
        ASSERT_TRUE (file.create());
        ASSERT_TRUE (content.empty() || writeFile (file, content));
    }
    if (c.folder)
        ASSERT_TRUE (file.createDirectory());
    auto model = c.model ? c.model() : makeModel (false);
    if (c.prepare)
        c.prepare (*model);
    const auto splitsBefore = model->voiceSplits->layers;
    const auto samplesBefore = model->buffer->getNumSamples();

    // The outputs start at 7 so the test can see the call overwrite them: 0 and 0 on success, -1
    // and -1 on failure.
    int layer = 7, position = 7;
    EXPECT_EQ (model->addWaveFileAsSplit (file.getFullPathName(), 1, false, layer, position), c.expected);
    if (c.expected == 0)
    {
        EXPECT_EQ (layer, 0);
        EXPECT_EQ (position, 0);
        EXPECT_EQ (model->voiceSplits->layers[0].size(), 1u);
        return;
    }
    EXPECT_EQ (layer, -1);
    EXPECT_EQ (position, -1);
    // A failed add leaves every layer and the sample count as they were.
    EXPECT_TRUE (model->voiceSplits->layers == splitsBefore);
    EXPECT_EQ (model->buffer->getNumSamples(), samplesBefore);
}

INSTANTIATE_TEST_SUITE_P (WaveImport, WaveImport, ::testing::ValuesIn (waveCases()),
                          [] (const auto& info) { return std::string (info.param.name); });

int addWave (VoiceManager& model, const Bytes& wav, bool kitForm, int keyOffClear = 1)
{
    int layer = -1, position = -1;
    // Adds under the name "take" with keyOffClear 1 unless given. kitForm picks the kit settings.
    return model.addWaveSplit (wav.data(), wav.size(), "take", keyOffClear, kitForm, layer, position);
}

TEST (WaveImport, AMonoFileWithoutLoopSustainsOnTheAddedSilence)
{
    auto voice = makeModel (false);
    ASSERT_EQ (addWave (*voice, wavFile (1, 16, 100), false), 0);
    const auto& split = *voice->voiceSplits->layers[0].front();
    ASSERT_EQ (split.records.size(), 1u);
    const auto& record = split.records[0];
    // The 100 frames are stored with 6 more added, so 106 frames × 2 bytes = 212. The loop starts
    // at frame 100, the first added frame, and ends at frame 103.
    EXPECT_EQ (voice->buffer->getSample (record.sampleIndex)->byteLength, 212u); // 106 frames
    EXPECT_EQ (record.sampleEntry.startFrame.get(), 0u);
    EXPECT_EQ (record.sampleEntry.loopStartFrame.get(), 100u);
    EXPECT_EQ (record.sampleEntry.endFrame.get(), 103u);
    EXPECT_EQ (split.keyLowRaw(), 0);
    EXPECT_EQ (split.keyHigh(), 127);
    EXPECT_EQ (voice->recordRootNote (record), 60) << "a file without a root key";
    EXPECT_EQ (split.sampleName(), "take");
}

TEST (WaveImport, TheFilesLoopAndRootKeyAreTaken)
{
    const Bytes wav = wavfix::buildWav (wavfix::formatPayload (1, 1, 22050, 16),
                                        { { "data", wavfix::rampData (400) },
                                          { "smpl", wavfix::samplerPayload (72, 1, 10, 149, 60) } });
    auto voice = makeModel (false);
    ASSERT_EQ (addWave (*voice, wav, false), 0);
    const auto& record = voice->voiceSplits->layers[0].front()->records[0];
    EXPECT_EQ (record.sampleEntry.loopStartFrame.get(), 10u);
    // The end frame is one past the chunk's loop end: 149 + 1 = 150.
    EXPECT_EQ (record.sampleEntry.endFrame.get(), 150u);
    EXPECT_EQ (voice->recordRootNote (record), 72);

    auto kit = makeModel (true);
    ASSERT_EQ (addWave (*kit, wav, true), 0);
    EXPECT_EQ (kit->recordRootNote (kit->currentSplits()->layers[0].front()->records[0]), 64) << "kits play at 64";
}

TEST (WaveImport, AStereoFileMakesAPairWithTheRightChannelFirst)
{
    const Bytes wav = wavFile (2, 16, 50);
    auto voice = makeModel (false);
    ASSERT_EQ (addWave (*voice, wav, false), 0);
    const auto& split = *voice->voiceSplits->layers[0].front();
    ASSERT_TRUE (split.isStereoPair());
    const wavfix::Bytes data = wavfix::rampData (200);
    Bytes left, right;
    for (size_t frame = 0; frame < 50; ++frame)
    {
        // In the interleaved data each 4-byte frame holds the left sample in bytes 0 and 1 and the
        // right sample in bytes 2 and 3.
        left.insert (left.end(), data.begin() + (long) frame * 4, data.begin() + (long) frame * 4 + 2);
        right.insert (right.end(), data.begin() + (long) frame * 4 + 2, data.begin() + (long) frame * 4 + 4);
    }
    // Each channel is 50 frames × 2 = 100 bytes, padded with zeros to 112, that is, 6 more frames
    // as in the mono case.
    left.resize (112, 0);
    right.resize (112, 0);
    EXPECT_EQ (voice->buffer->copySampleBytes (split.records[0].sampleIndex), right);
    EXPECT_EQ (voice->buffer->copySampleBytes (split.records[1].sampleIndex), left);
    EXPECT_EQ (split.records[0].sampleEntry.elementNumber, 1);
    EXPECT_EQ (split.records[1].sampleEntry.elementNumber, 2);
    // Both records of the pair share one head, so they cover the same keys.
    EXPECT_EQ (split.records[1].head, split.records[0].head);
    EXPECT_EQ (split.records[0].sampleEntry.loopStartFrame.get(), 50u);
}

TEST (WaveImport, SplitsFillTheFirstFreeRangeLayerByLayer)
{
    auto voice = makeModel (false);
    const Bytes wav = wavFile (1, 16, 20);
    int layer = -1, position = -1;

    // Layer 0 holds a split on stored keys 0..59: the range above it, at position 1.
    addSplit (*voice->voiceSplits, makeSplit (0, 0, 59, { -1 }));
    ASSERT_EQ (voice->addWaveSplit (wav.data(), wav.size(), "a", 1, false, layer, position), 0);
    EXPECT_EQ (layer, 0);
    EXPECT_EQ (position, 1);
    EXPECT_EQ (voice->voiceSplits->layers[0][1]->keyLowRaw(), 59);
    EXPECT_EQ (voice->voiceSplits->layers[0][1]->keyHigh(), 127);

    // Layer 0 is now full: the next file goes to layer 1, over the whole range.
    ASSERT_EQ (voice->addWaveSplit (wav.data(), wav.size(), "b", 1, false, layer, position), 0);
    EXPECT_EQ (layer, 1);
    EXPECT_EQ (position, 0);
    EXPECT_EQ (voice->voiceSplits->layers[1][0]->layer, 1);
    // The new record is numbered 3, after the two records already in layer 0.
    EXPECT_EQ (voice->voiceSplits->layers[1][0]->records[0].sampleEntry.elementNumber, 3);
}

TEST (WaveImport, AKitKeyTakesTwentySplits)
{
    auto kit = makeModel (true);
    kit->selectedDrumNote = 36;
    const Bytes wav = wavFile (1, 16, 20);
    int layer = -1, position = -1;
    for (int i = 0; i < 20; ++i)
    {
        // Each add uses the next layer of key 36: one full-range split per layer, as the drum rule
        // needs.
        ASSERT_EQ (kit->addWaveSplit (wav.data(), wav.size(), "k", 1, true, layer, position), 0);
        EXPECT_EQ (layer, i);
    }
    // A 21st add finds no layer left and reports -1. Layer 20 stays empty and key 37 is untouched.
    EXPECT_EQ (kit->addWaveSplit (wav.data(), wav.size(), "k", 1, true, layer, position), -1);
    EXPECT_EQ (layer, -1);
    EXPECT_TRUE (kit->drumNotes[36]->splits->layers[20].empty());
    EXPECT_FALSE (kit->drumNotes[37]->splits->hasAnySplit());
    EXPECT_EQ (kit->buffer->getNumSamples(), 1u) << "the same file is stored once";
    EXPECT_TRUE (isValidDrumNoteSplits (*kit->drumNotes[36]->splits));
}

struct FormCase
{
    bool kitForm;
    int keyOffClear;
    int reverb, chorus, pitchSensitivityRaw;
    bool keyOff;
};

void PrintTo (const FormCase& c, std::ostream* os)
{
    *os << (c.kitForm ? "kit" : "voice") << " keyOffClear " << c.keyOffClear;
}

class WaveSplitForm : public ::testing::TestWithParam<FormCase>
{
};

TEST_P (WaveSplitForm, SetsTheSendsPitchKeyOffAndEnvelopesOfItsForm)
{
    const auto c = GetParam();
    auto model = makeModel (c.kitForm);
    // With keyOffClear 0 the split gets the key-off flag. With 1 it does not.
    ASSERT_EQ (addWave (*model, wavFile (1, 16, 40), c.kitForm, c.keyOffClear), 0);
    const auto& split = *model->currentSplits()->layers[0].front();
    EXPECT_EQ (split.fromBank, 0);
    EXPECT_EQ (split.level(), 100);
    EXPECT_EQ (split.pan(), 0);
    EXPECT_EQ (split.reverbSend(), c.reverb);
    EXPECT_EQ (split.chorusSend(), c.chorus);
    EXPECT_EQ (split.pitchReferNote(), 64);
    EXPECT_EQ (split.pitchSensitivityRaw(), c.pitchSensitivityRaw);
    EXPECT_EQ (split.keyOffFlag(), c.keyOff);

    // The expected envelopes are a default record's three envelopes reset for the same form, with
    // its key-off flag set to match.
    SplitGroup reference (0, 0);
    reference.records.resize (1);
    reference.records[0].setDefaults();
    reference.setKeyOffFlag (c.keyOff);
    for (int envelope = 0; envelope < 3; ++envelope)
    {
        reference.resetEnvelope (c.kitForm, envelope);
        for (int segment = 0; segment < 5; ++segment)
        {
            EXPECT_EQ (split.egLevel (envelope, segment), reference.egLevel (envelope, segment));
            EXPECT_EQ (split.egTime (envelope, segment), reference.egTime (envelope, segment));
        }
    }
}

// Voice-form splits get reverb and chorus sends of 60 and a raw pitch sensitivity of 128. Kit-form
// splits get 30, 0 and 0.
INSTANTIATE_TEST_SUITE_P (WaveImport, WaveSplitForm,
                          ::testing::Values (FormCase { false, 1, 60, 60, 128, false },
                                             FormCase { false, 0, 60, 60, 128, true },
                                             FormCase { true, 1, 30, 0, 0, false }));

// --- Free key ranges ----------------------------------------------------------------------------------

std::vector<std::shared_ptr<SplitGroup>> layerOf (std::initializer_list<std::pair<int, int>> ranges)
{
    std::vector<std::shared_ptr<SplitGroup>> layer;
    for (const auto& [low, high] : ranges)
        layer.push_back (makeSplit (0, low, high, { -1 }));
    return layer;
}

TEST (FreeKeyRange, TheFirstGapInPositionOrder)
{
    struct Case
    {
        std::vector<std::shared_ptr<SplitGroup>> layer;
        int position, low, high;
    };
    // The returned position is where a new split would go, and low and high are the gap's stored
    // bounds. Splits at 0–40 and 60–127 give position 1 and 40 to 60. Two splits meeting at 64
    // leave no gap, which gives -1.
    const std::vector<Case> cases {
        { {}, 0, 0, 127 },
        { layerOf ({ { 0, 40 }, { 60, 127 } }), 1, 40, 60 },
        { layerOf ({ { 10, 127 } }), 0, 0, 10 },
        { layerOf ({ { 0, 100 } }), 1, 100, 127 },
        { layerOf ({ { 0, 64 }, { 64, 127 } }), -1, -1, -1 },
        { layerOf ({ { 0, 127 } }), -1, -1, -1 },
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (i);
        int low = -1, high = -1;
        EXPECT_EQ (firstFreeKeyRange (cases[i].layer, low, high), cases[i].position);
        EXPECT_EQ (low, cases[i].low);
        EXPECT_EQ (high, cases[i].high);
    }
}

struct RangeCase
{
    const char* name;
    std::vector<std::pair<int, int>> splits;
    int low, high;
    bool allowShift;
    int position, newLow, newHigh;
};

void PrintTo (const RangeCase& c, std::ostream* os) { *os << c.name; }

class FindFreeKeyRanges : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P (FindFreeKeyRanges, FindsOrMovesTheRange)
{
    const auto c = GetParam();
    std::vector<std::shared_ptr<SplitGroup>> layer;
    for (const auto& [low, high] : c.splits)
        layer.push_back (makeSplit (0, low, high, { -1 }));
    int low = c.low, high = c.high;
    // Returns the position that keeps the requested range inside a gap, or -1. With shifting
    // allowed, the range may be moved into the nearest gap.
    EXPECT_EQ (findFreeKeyRanges (layer, low, high, c.allowShift), c.position);
    EXPECT_EQ (low, c.newLow);
    EXPECT_EQ (high, c.newHigh);
}

// "ShiftedUpInto": 35–50 overlaps the split ending at 40, and moving it up to 40–55 fits below 60.
// "ShiftedDownWhenNearer": moving down 10 to 25–40 beats moving up 45 to 80–95. "ATieMovesUp":
// down 15 to 30–40 and up 15 to 60–70 are equally far, and the upward move wins.
// "NoGapWideEnough": both gaps are 20 wide and the range needs 30.
INSTANTIATE_TEST_SUITE_P (
    FreeKeyRange, FindFreeKeyRanges,
    ::testing::Values (
        RangeCase { "Inside", { { 0, 40 }, { 60, 127 } }, 45, 55, false, 1, 45, 55 },
        RangeCase { "OverlapWithoutShift", { { 0, 40 }, { 60, 127 } }, 35, 50, false, -1, 35, 50 },
        RangeCase { "ShiftedUpInto", { { 0, 40 }, { 60, 127 } }, 35, 50, true, 1, 40, 55 },
        RangeCase { "ShiftedDownWhenNearer", { { 0, 10 }, { 40, 80 } }, 35, 50, true, 1, 25, 40 },
        RangeCase { "ATieMovesUp", { { 0, 20 }, { 40, 60 }, { 80, 127 } }, 45, 55, true, 2, 60, 70 },
        RangeCase { "NoGapWideEnough", { { 0, 20 }, { 40, 60 }, { 80, 127 } }, 0, 30, true, -1, 0, 30 },
        RangeCase { "FullLayer", { { 0, 127 } }, 10, 20, true, -1, 10, 20 },
        RangeCase { "EmptyLayer", {}, 10, 20, false, 0, 10, 20 }),
    [] (const auto& info) { return std::string (info.param.name); });

// --- The samples of a second model ---------------------------------------------------------------------

TEST (CopySamples, RenumbersTheRecordsToTheTargetsCopies)
{
    auto source = makeModel (false);
    fillVoice (*source);
    auto target = makeModel (false);
    // The target already holds a copy of the source's second sample.
    const auto shared = source->buffer->copySampleBytes (1);
    // The target holds the same bytes, name and rate as the source's sample 1, plus one sample of
    // its own.
    target->buffer->addSample (shared.data(), shared.size(), source->buffer->sampleName (1), 22050, 16, false);
    target->buffer->addSampleNamed (sampleBytes (8, 99), 44100, 16, false);

    const auto before = gatherSplitRecords (*source->voiceSplits, false);
    // After the copy, each split record's index points into the target buffer, at a sample whose
    // bytes match what the record used in the source.
    ASSERT_TRUE (copySamplesToVoiceBuffer (*source->voiceSplits, *source->buffer, *target->buffer));
    const auto after = gatherSplitRecords (*source->voiceSplits, false);
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (target->buffer->copySampleBytes (after[i].sampleIndex),
                   source->buffer->copySampleBytes (before[i].sampleIndex));
    }
    EXPECT_EQ (target->buffer->getNumSamples(), 2 + source->buffer->getNumSamples() - 1) << "one sample shared";
}

TEST (CopySamples, OneBufferIsNothingToDoAndABadIndexChangesNothing)
{
    auto voice = makeModel (false);
    fillVoice (*voice);
    const auto records = gatherSplitRecords (*voice->voiceSplits, false);
    // Source and target are the same buffer, so the call succeeds without touching any record.
    EXPECT_TRUE (copySamplesToVoiceBuffer (*voice->voiceSplits, *voice->buffer, *voice->buffer));
    EXPECT_EQ (gatherSplitRecords (*voice->voiceSplits, false), records);

    // Index 77 names no stored sample. The copy fails before storing anything in the target, and
    // every record, the bad one included, keeps its index.
    addSplit (*voice->voiceSplits, makeSplit (9, 0, 127, { 77 }));
    auto target = makeModel (false);
    EXPECT_FALSE (copySamplesToVoiceBuffer (*voice->voiceSplits, *voice->buffer, *target->buffer));
    EXPECT_EQ (target->buffer->getNumSamples(), 0u);
    auto withBad = records;
    withBad.push_back (voice->voiceSplits->layers[9][0]->records[0]);
    EXPECT_EQ (gatherSplitRecords (*voice->voiceSplits, false), withBad);
}
} // namespace
