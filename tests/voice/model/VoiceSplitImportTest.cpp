// Adding the splits of voice and kit files to an open voice or kit key: where
// the layers land, the layer-limit question and its answers, which samples
// come along, and what a file without splits or an unreadable one reports.
#include "voice/model/VoiceSplitImport.h"

#include "support/TempDir.h"
#include "voice/model/VoiceModelFixtures.h"

#include <gtest/gtest.h>

#include <optional>

using namespace voicefix;

namespace
{
// Each model gets a buffer of its own, so a test's sample counts never include samples from
// another model, such as the file written beside it.
std::unique_ptr<VoiceManager> makeModel (bool kit)
{
    return std::make_unique<VoiceManager> (kit, false, true, std::make_shared<VoiceBuffer> (32));
}

// One full-range split per listed layer, each with a sample of its own (its
// seed the layer plus seedBase, so two sets can share or differ in samples).
void fillLayers (VoiceManager& model, R8iInfoUse& splits, const std::vector<int>& layers, int seedBase)
{
    // Every listed layer adds one new sample to the model's buffer before its split is added. The
    // buffer therefore grows by one per layer, and the seed is layer plus seedBase; for example,
    // seedBase 100 and layer 5 give seed 105.
    for (int layer : layers)
    {
        const int sample = model.buffer->addSampleNamed (sampleBytes (64, uint8_t (layer + seedBase)), 44100, 16, false);
        addSplit (splits, makeDrumSplit (layer, { sample }));
    }
}

// Both ends are included, so range (0, 9) gives ten values. When first is past last, the result is
// empty.
std::vector<int> range (int first, int last)
{
    std::vector<int> r;
    for (int i = first; i <= last; ++i)
        r.push_back (i);
    return r;
}

// Lists the indices of the non-empty layers in ascending order, which is the form the expected
// vectors of the cases use.
std::vector<int> usedLayers (const R8iInfoUse& splits)
{
    std::vector<int> layers;
    for (int i = 0; i < R8iInfoUse::layerCount; ++i)
        if (! splits.layers[(size_t) i].empty())
            layers.push_back (i);
    return layers;
}

// Every split's layer byte and element numbers agree with the layer it is in,
// and every record names a sample of the buffer.
void expectConsistent (const R8iInfoUse& splits, const VoiceBuffer& buffer)
{
    // The element number is checked only on each split's first record, as twice the layer plus one
    // (layer 3 expects 7). Every record is checked for a sample index inside the buffer.
    for (int i = 0; i < R8iInfoUse::layerCount; ++i)
        for (const auto& split : splits.layers[(size_t) i])
        {
            EXPECT_EQ (split->layer, i);
            EXPECT_EQ (split->records.front().sampleEntry.elementNumber, i * 2 + 1) << "layer " << i;
            for (const auto& record : split->records)
                EXPECT_LT ((size_t) record.sampleIndex, buffer.getNumSamples()) << "layer " << i;
        }
}

// Answers the layer question and counts how often it was asked.
struct Answer
{
    // The default drops, so a test that expects no question still has an answer to give if one is
    // asked.
    bool drop = true;
    int asked = 0;
    // The returned callable captures this, so the Answer must outlive the import call. Each call
    // counts itself and returns drop.
    LayerLimitQuestion question()
    {
        return [this] {
            ++asked;
            return drop;
        };
    }
};

// --- A voice file into a voice or a kit key ---------------------------------------------------

struct VoiceFileCase
{
    const char* name;
    bool intoKit;                  // the open document is a kit (its key 36 is edited)
    // These layers are filled with seed base 0, so their samples differ from the file's, which use
    // seed base 100.
    std::vector<int> documentLayers;
    std::vector<int> fileLayers;   // one drum-ready split per layer
    std::optional<bool> answer;    // the answer when asked; nothing: must not be asked
    // The code the import is expected to return.
    int result;
    std::vector<int> layersAfter;  // of the edited split set
    // The growth of the document's buffer, not its size.
    size_t samplesAdded;
};

// Lets the test framework print a case by its name instead of its raw bytes.
void PrintTo (const VoiceFileCase& c, std::ostream* os) { *os << c.name; }

// The cases imply a limit of 40 layers for a voice and 20 for a kit key. For example, a document
// at layer 35 takes file layers 0..9 at 36..45, and on yes it keeps only 36..39: four layers and
// four samples. A kit key at 5 takes them at 6..15, under 20, so it is never asked and all ten are
// added. The file's layers land contiguously from just above the document's highest, whatever
// their numbers in the file.
const VoiceFileCase voiceFileCases[] = {
    { "LandsJustAboveTheHighestLayer", false, { 0, 1, 2 }, { 5, 6, 7 }, {}, splitsAdded, { 0, 1, 2, 3, 4, 5 }, 3 },
    { "IntoAnEmptyVoiceFromLayerZero", false, {}, { 3, 4 }, {}, splitsAdded, { 0, 1 }, 2 },
    { "PastTheLimitYesKeepsWhatFitsAndOnlyItsSamples", false, { 35 }, range (0, 9), true, splitsAdded,
      { 35, 36, 37, 38, 39 }, 4 },
    { "PastTheLimitNoAddsNothingAndSaysDeclined", false, { 35 }, range (0, 9), false, splitsDeclined, { 35 }, 0 },
    { "FullDocumentYesAddsNothing", false, { 39 }, { 0 }, true, splitsAdded, { 39 }, 0 },
    { "AKitKeyHasTheLimitTwenty", true, { 15 }, range (0, 9), true, splitsAdded, { 15, 16, 17, 18, 19 }, 4 },
    { "AKitKeyBelowTwentyIsNotAsked", true, { 5 }, range (0, 9), {}, splitsAdded, range (5, 15), 10 },
};

// The temporary directory holds the written file for the length of each case.
class VoiceFileIntoDocument : public ::testing::TestWithParam<VoiceFileCase>
{
protected:
    hvtest::TempDir dir;
};

TEST_P (VoiceFileIntoDocument, AddsTheFilesLayersAboveTheDocumentsOwn)
{
    const auto& c = GetParam();
    auto file = makeModel (false);
    // The file is written from a model of its own with seed base 100, so every sample it carries
    // is distinct from the document's.
    fillLayers (*file, *file->voiceSplits, c.fileLayers, 100);
    const auto path = dir.child ("add.voi").getFullPathName();
    ASSERT_TRUE (file->writeToFile (path));

    auto document = makeModel (c.intoKit);
    // Key 36 is selected before currentSplits() is taken, so in a kit the reference below is key
    // 36's split set.
    document->selectedDrumNote = 36;
    auto& edited = *document->currentSplits();
    fillLayers (*document, edited, c.documentLayers, 0);
    // Taken after the document's own samples are added, so the check below counts only what the
    // import brought.
    const auto samplesBefore = document->buffer->getNumSamples();

    // Cases that must not be asked still get an answer of yes, so a stray question would be
    // visible only through the count.
    Answer answer { c.answer.value_or (true) };
    EXPECT_EQ (addSplitsFromVoiceFile (*document, path, answer.question()), c.result);

    // An answer in the case means exactly one question, not one per overflowing layer.
    EXPECT_EQ (answer.asked, c.answer.has_value() ? 1 : 0);
    EXPECT_EQ (usedLayers (edited), c.layersAfter);
    EXPECT_EQ (document->buffer->getNumSamples() - samplesBefore, c.samplesAdded);
    expectConsistent (edited, *document->buffer);
    // In a kit, every key other than 36 must stay without splits.
    if (c.intoKit)
        for (int key = 0; key < VoiceManager::keyCount; ++key)
            if (key != 36)
                EXPECT_FALSE (document->drumNotes[(size_t) key]->splits->hasAnySplit()) << "key " << key;
}

// Test names come from the case names, which must therefore be valid test identifiers.
INSTANTIATE_TEST_SUITE_P (Cases, VoiceFileIntoDocument, ::testing::ValuesIn (voiceFileCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (VoiceFileIntoDocumentOrder, TheAddedLayersKeepTheirOrderAndTheirOwnSamples)
{
    hvtest::TempDir dir;
    auto file = makeModel (false);
    fillLayers (*file, *file->voiceSplits, { 5, 6, 7 }, 100);
    const auto path = dir.child ("add.voi").getFullPathName();
    ASSERT_TRUE (file->writeToFile (path));

    auto document = makeModel (false);
    fillLayers (*document, *document->voiceSplits, { 0, 1, 2 }, 0);
    ASSERT_EQ (addSplitsFromVoiceFile (*document, path, [] { return true; }), splitsAdded);

    // Layer 3 plays the sample the file's layer 5 played, and so on.
    for (int layer = 3; layer <= 5; ++layer)
    {
        const auto& record = document->voiceSplits->layers[(size_t) layer].front()->records.front();
        // Document layer 3 holds the file's layer 5, whose seed was 5 + 100. So the expected seed
        // is layer + 2 + 100; for example, layer 4 expects 106.
        EXPECT_EQ (document->buffer->copySampleBytes (record.sampleIndex), sampleBytes (64, uint8_t (layer + 2 + 100)))
            << "layer " << layer;
    }
}

// The file and the document are filled identically with seed base 0. The file's layers land at 2
// and 3, but the buffer stays at two samples because the document already holds both.
TEST (VoiceFileIntoDocumentSamples, ASampleTheDocumentHoldsIsStoredOnce)
{
    hvtest::TempDir dir;
    auto file = makeModel (false);
    fillLayers (*file, *file->voiceSplits, { 0, 1 }, 0); // the same samples the document holds on 0 and 1
    const auto path = dir.child ("same.voi").getFullPathName();
    ASSERT_TRUE (file->writeToFile (path));

    auto document = makeModel (false);
    fillLayers (*document, *document->voiceSplits, { 0, 1 }, 0);
    ASSERT_EQ (addSplitsFromVoiceFile (*document, path, [] { return true; }), splitsAdded);
    EXPECT_EQ (usedLayers (*document->voiceSplits), std::vector<int> ({ 0, 1, 2, 3 }));
    EXPECT_EQ (document->buffer->getNumSamples(), 2u);
}

struct FailureCase
{
    const char* name;
    bool intoKit;
    // Builds the input in the case's temporary directory each time the test runs.
    std::function<juce::File (const hvtest::TempDir&)> makeFile;
    int result;
};

void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.name; }

// EXPECT is used here rather than ASSERT, because the test framework's fatal assertions need a
// function returning void.
juce::File writeVoice (const hvtest::TempDir& dir, const char* name, const std::function<void (VoiceManager&)>& fill)
{
    auto model = makeModel (false);
    fill (*model);
    const auto file = dir.child (name);
    EXPECT_TRUE (model->writeToFile (file.getFullPathName()));
    return file;
}

std::vector<FailureCase> failureCases()
{
    // A voice written with no splits at all.
    const auto empty = [] (const hvtest::TempDir& dir) { return writeVoice (dir, "empty.voi", [] (VoiceManager&) {}); };
    // Keeps only the first half of a valid one-layer voice file's bytes.
    const auto truncated = [] (const hvtest::TempDir& dir) {
        auto file = writeVoice (dir, "cut.voi", [] (VoiceManager& m) { fillLayers (m, *m.voiceSplits, { 0 }, 0); });
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        file.replaceWithData (bytes.getData(), bytes.getSize() / 2);
        return file;
    };
    // Uses makeSplit with 0, 0, 59 instead of a full-range drum split. The kit case below expects
    // the reader to refuse it with readNotDrumKey.
    const auto notDrumReady = [] (const hvtest::TempDir& dir) {
        return writeVoice (dir, "keys.voi", [] (VoiceManager& m) {
            const int sample = m.buffer->addSampleNamed (sampleBytes (64, 1), 44100, 16, false);
            addSplit (*m.voiceSplits, makeSplit (0, 0, 59, { sample }));
        });
    };
    // Voice documents report this module's own codes. For kit keys, the cases expect the manager's
    // read codes to come through unchanged.
    return {
        { "AVoiceWithoutSplitsHasItsOwnCode", false, empty, splitsNoneInFile },
        { "ATruncatedFileIsNotRead", false, truncated, splitsNotRead },
        { "AnotherKindIsNotRead", false, [] (const hvtest::TempDir& dir) {
              auto file = dir.child ("notes.txt");
              file.replaceWithText ("text");
              return file;
          },
          splitsNotRead },
        { "AKitKeyPassesOnTheReadersRefusal", true, notDrumReady, VoiceManager::readNotDrumKey },
        { "AKitKeyPassesOnAnUnreadableFile", true, truncated, VoiceManager::readFailed },
    };
}

class VoiceFileFailure : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P (VoiceFileFailure, ReportsItsCodeAndLeavesTheDocumentAlone)
{
    const auto& c = GetParam();
    hvtest::TempDir dir;
    const auto file = c.makeFile (dir);

    // The document gets two samples before the import, so the sample check below shows that
    // nothing from the file stayed behind, even on failure.
    auto document = makeModel (c.intoKit);
    document->selectedDrumNote = 36;
    fillLayers (*document, *document->currentSplits(), { 0, 1 }, 0);
    // The whole document is serialized, so any change to any split or key shows up in the
    // comparison.
    const auto before = document->serialize();

    Answer answer;
    EXPECT_EQ (addSplitsFromVoiceFile (*document, file.getFullPathName(), answer.question()), c.result);
    EXPECT_EQ (answer.asked, 0);
    EXPECT_EQ (document->serialize(), before);
    EXPECT_EQ (document->buffer->getNumSamples(), 2u);
}

INSTANTIATE_TEST_SUITE_P (Cases, VoiceFileFailure, ::testing::ValuesIn (failureCases()),
                          [] (const auto& info) { return std::string (info.param.name); });

// --- A kit file, key by key ---------------------------------------------------------------------

class KitFileIntoKit : public ::testing::Test
{
protected:
    // The kit file: keys 36 and 38 use layers 0..9, key 40 layers 0 and 1, key 0 one layer.
    juce::String writeKitFile()
    {
        // The seed bases 100, 120, 140 and 160 keep the samples of every key distinct. Key 0's
        // single sample is the only one with seed 160, which the key-zero test looks for.
        auto file = makeModel (true);
        fillLayers (*file, *file->drumNotes[36]->splits, range (0, 9), 100);
        fillLayers (*file, *file->drumNotes[38]->splits, range (0, 9), 120);
        fillLayers (*file, *file->drumNotes[40]->splits, { 0, 1 }, 140);
        fillLayers (*file, *file->drumNotes[0]->splits, { 0 }, 160);
        const auto path = dir.child ("add.kit").getFullPathName();
        EXPECT_TRUE (file->writeToFile (path));
        return path;
    }
    // The open kit: keys 36 and 38 filled up to layer 15, so the file overflows there.
    std::unique_ptr<VoiceManager> makeKit()
    {
        // Three samples with seeds 0, 10 and 11. The file's layers 0..9 land at 16..25 on both
        // keys, past the limit of 20.
        auto kit = makeModel (true);
        fillLayers (*kit, *kit->drumNotes[36]->splits, { 15 }, 0);
        fillLayers (*kit, *kit->drumNotes[38]->splits, { 14, 15 }, 10);
        return kit;
    }
    std::vector<int> layersOf (const VoiceManager& kit, int key) { return usedLayers (*kit.drumNotes[(size_t) key]->splits); }

    hvtest::TempDir dir;
};

// Keys 36 and 38 overflow; one answer decides for both, key 40 is added either way.
struct KitAnswerCase
{
    const char* name;
    bool drop;
    int result;
    std::vector<int> key36, key38;
    size_t samples; // the kit's three, and those of the file's splits that were added
};

void PrintTo (const KitAnswerCase& c, std::ostream* os) { *os << c.name; }

// On no, only key 40's two samples join the kit's three. On yes, keys 36 and 38 each keep four
// layers (16..19), for 3 + 4 + 4 + 2 = 13.
const KitAnswerCase kitAnswerCases[] = {
    { "NoLeavesTheOverflowingKeysAndSaysDeclined", false, splitsDeclined, { 15 }, { 14, 15 }, 3 + 2 },
    { "YesTrimsEachOverflowingKeyBelowTwenty", true, splitsAdded, range (15, 19), range (14, 19), 3 + 4 + 4 + 2 },
};

// Combines the kit fixture with the answer parameters.
class KitFileAnswer : public KitFileIntoKit, public ::testing::WithParamInterface<KitAnswerCase>
{
};

TEST_P (KitFileAnswer, TwoOverflowingKeysAskOnce)
{
    const auto& c = GetParam();
    const auto path = writeKitFile();
    auto kit = makeKit();
    Answer answer { c.drop };
    EXPECT_EQ (addSplitsFromKitFile (*kit, path, answer.question()), c.result);
    // Two keys overflow, but the question is asked only once for the whole file.
    EXPECT_EQ (answer.asked, 1);
    EXPECT_EQ (layersOf (*kit, 36), c.key36);
    EXPECT_EQ (layersOf (*kit, 38), c.key38);
    EXPECT_EQ (layersOf (*kit, 40), std::vector<int> ({ 0, 1 }));
    EXPECT_EQ (kit->buffer->getNumSamples(), c.samples);
    for (int key : { 36, 38, 40 })
        expectConsistent (*kit->drumNotes[(size_t) key]->splits, *kit->buffer);
}

INSTANTIATE_TEST_SUITE_P (Answers, KitFileAnswer, ::testing::ValuesIn (kitAnswerCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (KitFileIntoKit, KeyZeroOfTheFileIsNeverAdded)
{
    const auto path = writeKitFile();
    // A fresh, empty kit, so keys 36 and 38 take the file's ten layers each at 0..9 without
    // overflow.
    auto kit = makeModel (true);
    EXPECT_EQ (addSplitsFromKitFile (*kit, path, [] { return true; }), splitsAdded);
    EXPECT_FALSE (kit->drumNotes[0]->splits->hasAnySplit());
    EXPECT_EQ (layersOf (*kit, 36), range (0, 9));
    // Twenty-two samples for keys 36, 38 and 40; key 0's is not among them.
    EXPECT_EQ (kit->buffer->getNumSamples(), 22u);
    // No stored sample may equal key 0's seed-160 sample.
    for (int i = 0; i < (int) kit->buffer->getNumSamples(); ++i)
        EXPECT_NE (kit->buffer->copySampleBytes (i), sampleBytes (64, 160)) << "sample " << i;
}

TEST_F (KitFileIntoKit, AKeyWhoseLayersAllLandPastTheLimitGetsNothingOnYes)
{
    const auto path = writeKitFile();
    auto kit = makeModel (true);
    // The file's ten layers would land at 20..29, all past the limit. Yes then adds none to key
    // 36, while key 38, empty in this kit, still takes all ten and the result is still
    // splitsAdded.
    fillLayers (*kit, *kit->drumNotes[36]->splits, { 19 }, 0);
    EXPECT_EQ (addSplitsFromKitFile (*kit, path, [] { return true; }), splitsAdded);
    EXPECT_EQ (layersOf (*kit, 36), std::vector<int> ({ 19 }));
    EXPECT_EQ (layersOf (*kit, 38), range (0, 9));
}

TEST_F (KitFileIntoKit, AnUnreadableKitFileChangesNothing)
{
    const auto file = dir.child ("broken.kit");
    // A text file stands where a kit file is expected.
    file.replaceWithText ("not a kit");
    auto kit = makeKit();
    const auto before = kit->serialize();
    Answer answer;
    EXPECT_EQ (addSplitsFromKitFile (*kit, file.getFullPathName(), answer.question()), splitsNotRead);
    // A file that cannot be read is rejected before any question is asked.
    EXPECT_EQ (answer.asked, 0);
    EXPECT_EQ (kit->serialize(), before);
}

// --- Sample compaction --------------------------------------------------------------------------

TEST (CompactSamples, KeepsTheUsedSamplesInOrderAndRenumbersTheRecords)
{
    auto model = makeModel (false);
    // Four samples with seeds 0..3, one per layer.
    fillLayers (*model, *model->voiceSplits, { 0, 1, 2, 3 }, 0);
    // Clearing layers 1 and 2 removes their splits but leaves their samples 1 and 2 in the buffer,
    // unused.
    model->voiceSplits->layers[1].clear();
    model->voiceSplits->layers[2].clear();
    // Names are taken before compaction, to check which samples survive and in what order.
    std::vector<std::string> names;
    for (int i = 0; i < (int) model->buffer->getNumSamples(); ++i)
        names.push_back (model->buffer->sampleName (i));

    // Only the split sets passed here are scanned for the samples in use.
    compactSamples (*model->buffer, { model->voiceSplits.get() });

    ASSERT_EQ (model->buffer->getNumSamples(), 2u);
    EXPECT_EQ (model->buffer->sampleName (0), names[0]);
    // Sample 3 moves to index 1 and keeps its name and its bytes (seed 3). The record of layer 3
    // is renumbered to match.
    EXPECT_EQ (model->buffer->sampleName (1), names[3]);
    EXPECT_EQ (model->voiceSplits->layers[0].front()->records.front().sampleIndex, 0);
    EXPECT_EQ (model->voiceSplits->layers[3].front()->records.front().sampleIndex, 1);
    EXPECT_EQ (model->buffer->copySampleBytes (1), sampleBytes (64, 3));
}

TEST (CompactSamples, ARecordNamingNoStoredSampleLeavesEverythingForTheCopyToRefuse)
{
    auto model = makeModel (false);
    fillLayers (*model, *model->voiceSplits, { 0 }, 0);
    // The buffer holds one sample, so index 7 names none. The test expects compaction then to drop
    // no sample and to leave the index as it is.
    model->voiceSplits->layers[0].front()->records.front().sampleIndex = 7;
    compactSamples (*model->buffer, { model->voiceSplits.get() });
    EXPECT_EQ (model->buffer->getNumSamples(), 1u);
    EXPECT_EQ (model->voiceSplits->layers[0].front()->records.front().sampleIndex, 7);
}
} // namespace
