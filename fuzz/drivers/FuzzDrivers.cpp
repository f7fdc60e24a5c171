/*
 * Maps each fuzz driver's name to its run and seed functions, holds the require check with a
 * failure handler that can be swapped, and splits or joins inputs that carry several byte blocks.
 * The handler is one file-level pointer that every require call reads, so a test that sets it
 * changes what every driver does on a failed check until it is set again. joinParts puts
 * partMarker between blocks and splitParts cuts on it, so splitting a join with the same count
 * gives the blocks back when no block but the last holds the marker.
 */
#include "drivers/FuzzDrivers.h"

#include "shared/FileUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hvfuzz
{
namespace
{
// Between the parts of a multi-part input; unlikely inside a table.
constexpr char partMarker[] = "#HV-PART#";
// Nine bytes. sizeof also counts the closing NUL, which is left out so the marker holds no zero
// byte.
constexpr size_t markerSize = sizeof (partMarker) - 1;

void abortOnFailure (const char* what)
{
    // The failed check is reported on stderr, and then abort ends the process, so the failure
    // counts as a crash.
    std::fprintf (stderr, "fuzz driver check failed: %s\n", what);
    std::abort();
}

FailureHandler failureHandler = abortOnFailure;
} // namespace

void require (bool condition, const char* what)
{
    if (!condition)
        failureHandler (what);
}

void setFailureHandler (FailureHandler handler)
{
    // Passing nullptr restores the aborting default, so require never calls through a null
    // pointer.
    failureHandler = handler != nullptr ? handler : abortOnFailure;
}

const std::vector<FuzzDriver>& fuzzDrivers()
{
    // Built once, on the first call. The returned reference stays valid for the life of the
    // process, so findFuzzDriver can hand out pointers into it.
    static const std::vector<FuzzDriver> drivers {
        { "device_frame", runDeviceFrame, deviceFrameSeeds },
        { "device_reply", runDeviceReply, deviceReplySeeds },
        { "voice_table", runVoiceTable, voiceTableSeeds },
        { "conversion_table", runConversionTable, conversionTableSeeds },
        { "voice_list_exports", runVoiceListExports, voiceListExportsSeeds },
        { "effect_table", runEffectTable, effectTableSeeds },
        { "language_table", runLanguageTable, languageTableSeeds },
        { "folder_settings", runFolderSettings, folderSettingsSeeds },
        { "instrument_file", runInstrumentFile, instrumentFileSeeds },
        { "sound_bank", runSoundBank, soundBankSeeds },
        { "bank_split", runBankSplit, bankSplitSeeds },
        { "source_list", runSourceList, sourceListSeeds },
        { "wave", runWave, waveSeeds },
        { "soundfont", runSoundFont, soundFontSeeds },
        { "soundfont_conversion", runSoundFontConversion, soundFontConversionSeeds },
        { "voice_conversion", runVoiceConversion, voiceConversionSeeds },
        { "voi_file", runVoiFile, voiFileSeeds },
        { "vpi_file", runVpiFile, vpiFileSeeds },
        { "kit_file", runKitFile, kitFileSeeds },
        { "kpt_file", runKptFile, kptFileSeeds },
        { "voice_preview", runVoicePreview, voicePreviewSeeds },
        { "recent_targets", runRecentTargets, recentTargetsSeeds },
        { "target_file", runTargetFile, targetFileSeeds },
        { "pack_file", runPackFile, packFileSeeds },
        { "size_cache", runSizeCache, sizeCacheSeeds },
        { "instrument_info", runInstrumentInfo, instrumentInfoSeeds },
        { "voice_info_table", runVoiceInfoTable, voiceInfoTableSeeds },
        { "expansion_split", runExpansionSplit, expansionSplitSeeds },
        { "music_part", runMusicPart, musicPartSeeds },
        { "expansion_merge", runExpansionMerge, expansionMergeSeeds },
        { "arp_file", runArpFile, arpFileSeeds },
        { "midi_reader", runMidiReader, midiReaderSeeds },
        { "midi_to_arp", runMidiToArp, midiToArpSeeds },
        { "smf", runSmf, smfSeeds },
        { "style_midi", runStyleMidi, styleMidiSeeds },
        { "chord_table", runChordTable, chordTableSeeds },
        { "style_container", runStyleContainer, styleContainerSeeds },
        { "one_touch", runOneTouch, oneTouchSeeds },
        { "style_file", runStyleFile, styleFileSeeds },
        { "workbook", runWorkbook, workbookSeeds },
    };
    return drivers;
}

const FuzzDriver* findFuzzDriver (const std::string& name)
{
    // A linear scan that compares each driver's C-string name with the std::string. The first
    // match wins, and an unknown name gives nullptr.
    for (const auto& driver : fuzzDrivers())
        if (name == driver.name)
            return &driver;
    return nullptr;
}

Bytes joinParts (const std::vector<Bytes>& parts)
{
    Bytes joined;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        // The marker goes only between blocks, so n blocks carry n-1 markers and an empty list
        // gives no bytes.
        if (i > 0)
            joined.insert (joined.end(), partMarker, partMarker + markerSize);
        joined.insert (joined.end(), parts[i].begin(), parts[i].end());
    }
    return joined;
}

std::vector<Bytes> splitParts (const uint8_t* data, size_t size, size_t count)
{
    // All count slots exist from the start, so blocks the input lacks stay empty; a count of 0
    // gives an empty vector.
    std::vector<Bytes> parts (count);
    const uint8_t* end = data + size;
    const uint8_t* at = data;
    for (size_t i = 0; i < count && at != nullptr; ++i)
    {
        // Only the last slot skips the search and takes the rest, markers included. For
        // "A#HV-PART#B" with count 3, slot 0 gets A; slot 1 finds no marker and gets B; at then
        // turns null and slot 2 stays empty.
        const uint8_t* next = i + 1 < count ? std::search (at, end, partMarker, partMarker + markerSize) : end;
        parts[i].assign (at, next);
        // A missing marker sets at to null, which ends the loop; otherwise the next block starts
        // just past the marker.
        at = next == end ? nullptr : next + markerSize;
    }
    return parts;
}

std::vector<std::string> textLines (const uint8_t* data, size_t size)
{
    // The bytes are handed over unchanged as chars; how lines are split is up to splitTextLines.
    return splitTextLines (reinterpret_cast<const char*> (data), size);
}
} // namespace hvfuzz
