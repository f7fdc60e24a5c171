#pragma once
// Every reader of outside input behind one name: how to feed it one input, and
// the seed inputs (valid files made by the project's own writers and fixtures)
// a fuzzing run starts from. The fuzz targets run a driver; the core tests run
// its seeds and replay the inputs that once broke the reader.
//
// A new reader needs a run and a seeds function and a row in fuzzDrivers();
// the fuzz program (fuzz/FuzzMain.cpp) runs it when started as fuzz_<name>.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hvfuzz
{
using Bytes = std::vector<uint8_t>;

struct FuzzDriver
{
    const char* name;
    // Feeds the input to the reader; true when the reader took it as valid.
    bool (*run) (const uint8_t* data, size_t size);
    std::vector<Bytes> (*seeds)();
};

const std::vector<FuzzDriver>& fuzzDrivers();
const FuzzDriver* findFuzzDriver (const std::string& name);

// Readers that take several byte blocks get them from one input, joined by a
// marker. splitParts always gives `count` parts (missing ones empty); the last
// part keeps any further markers.
Bytes joinParts (const std::vector<Bytes>& parts);
std::vector<Bytes> splitParts (const uint8_t* data, size_t size, size_t count);

// A driver's own check of what a reader gave (that it stayed within its
// input, that what it read writes back the same): a failed one is a finding
// like a crash. The fuzz targets abort on it; the tests turn it into a test
// failure through setFailureHandler.
void require (bool condition, const char* what);
using FailureHandler = void (*) (const char* what);
void setFailureHandler (FailureHandler handler);

// Lines of text as the program splits a text file.
std::vector<std::string> textLines (const uint8_t* data, size_t size);

// --- The drivers -----------------------------------------------------------
bool runDeviceFrame (const uint8_t* data, size_t size);
std::vector<Bytes> deviceFrameSeeds();
bool runDeviceReply (const uint8_t* data, size_t size);
std::vector<Bytes> deviceReplySeeds();
bool runVoiceTable (const uint8_t* data, size_t size);
std::vector<Bytes> voiceTableSeeds();
bool runConversionTable (const uint8_t* data, size_t size);
std::vector<Bytes> conversionTableSeeds();
bool runVoiceListExports (const uint8_t* data, size_t size);
std::vector<Bytes> voiceListExportsSeeds();

bool runEffectTable (const uint8_t* data, size_t size);
std::vector<Bytes> effectTableSeeds();
bool runLanguageTable (const uint8_t* data, size_t size);
std::vector<Bytes> languageTableSeeds();
bool runFolderSettings (const uint8_t* data, size_t size);
std::vector<Bytes> folderSettingsSeeds();

bool runInstrumentFile (const uint8_t* data, size_t size);
std::vector<Bytes> instrumentFileSeeds();
bool runSoundBank (const uint8_t* data, size_t size);
std::vector<Bytes> soundBankSeeds();
bool runBankSplit (const uint8_t* data, size_t size);
std::vector<Bytes> bankSplitSeeds();
bool runSourceList (const uint8_t* data, size_t size);
std::vector<Bytes> sourceListSeeds();
bool runWave (const uint8_t* data, size_t size);
std::vector<Bytes> waveSeeds();
bool runSoundFont (const uint8_t* data, size_t size);
std::vector<Bytes> soundFontSeeds();
bool runSoundFontConversion (const uint8_t* data, size_t size);
std::vector<Bytes> soundFontConversionSeeds();
bool runVoiceConversion (const uint8_t* data, size_t size);
std::vector<Bytes> voiceConversionSeeds();

bool runVoiFile (const uint8_t* data, size_t size);
std::vector<Bytes> voiFileSeeds();
bool runVpiFile (const uint8_t* data, size_t size);
std::vector<Bytes> vpiFileSeeds();
bool runKitFile (const uint8_t* data, size_t size);
std::vector<Bytes> kitFileSeeds();
bool runKptFile (const uint8_t* data, size_t size);
std::vector<Bytes> kptFileSeeds();
bool runVoicePreview (const uint8_t* data, size_t size);
std::vector<Bytes> voicePreviewSeeds();

bool runRecentTargets (const uint8_t* data, size_t size);
std::vector<Bytes> recentTargetsSeeds();
bool runTargetFile (const uint8_t* data, size_t size);
std::vector<Bytes> targetFileSeeds();
bool runPackFile (const uint8_t* data, size_t size);
std::vector<Bytes> packFileSeeds();
bool runSizeCache (const uint8_t* data, size_t size);
std::vector<Bytes> sizeCacheSeeds();
bool runInstrumentInfo (const uint8_t* data, size_t size);
std::vector<Bytes> instrumentInfoSeeds();
bool runVoiceInfoTable (const uint8_t* data, size_t size);
std::vector<Bytes> voiceInfoTableSeeds();
bool runExpansionSplit (const uint8_t* data, size_t size);
std::vector<Bytes> expansionSplitSeeds();
bool runMusicPart (const uint8_t* data, size_t size);
std::vector<Bytes> musicPartSeeds();
bool runExpansionMerge (const uint8_t* data, size_t size);
std::vector<Bytes> expansionMergeSeeds();

bool runArpFile (const uint8_t* data, size_t size);
std::vector<Bytes> arpFileSeeds();
bool runMidiReader (const uint8_t* data, size_t size);
std::vector<Bytes> midiReaderSeeds();
bool runMidiToArp (const uint8_t* data, size_t size);
std::vector<Bytes> midiToArpSeeds();

bool runSmf (const uint8_t* data, size_t size);
std::vector<Bytes> smfSeeds();
bool runStyleMidi (const uint8_t* data, size_t size);
std::vector<Bytes> styleMidiSeeds();
bool runChordTable (const uint8_t* data, size_t size);
std::vector<Bytes> chordTableSeeds();
bool runStyleContainer (const uint8_t* data, size_t size);
std::vector<Bytes> styleContainerSeeds();
bool runOneTouch (const uint8_t* data, size_t size);
std::vector<Bytes> oneTouchSeeds();
bool runStyleFile (const uint8_t* data, size_t size);
std::vector<Bytes> styleFileSeeds();
bool runWorkbook (const uint8_t* data, size_t size);
std::vector<Bytes> workbookSeeds();
} // namespace hvfuzz
