/*
 * Turns every entry of a voice table's Preset list into a voice or kit file built from a sound
 * bank, and records what failed or was changed. runVoiceConversion checks the paths, loads the
 * bank and both tables, and makes the run folder. It then hands each entry to convertEntry, which
 * repairs the entry's record, builds the model through buildVoice or buildKit, and writes it with
 * writeEntry. One Run gathers the error and warning lines and the written files across all
 * entries, each line led by the entry's number and name. At the end both logs are written from the
 * Run, and then its lists move into the result.
 */
#include "voice/model/VoiceConversion.h"

#include "device/VoiceTableFormat.h"
#include "platform/CodePage.h"
#include "shared/FileUtils.h"
#include "voice/model/SoundBankSourceList.h"
#include "voice/model/SoundFontConversion.h"
#include "voice/model/VoiceManager.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
using Lines = std::vector<std::string>;

constexpr uint32_t bufferAlignment = 32;
// A kit keeps this many exclusive groups; any further ones are dropped with a warning.
constexpr int maxExclusiveGroups = 8;
// The arpeggio index in bytes 58..59 may be 0xFFFF or 0..5; any other value is reset to 0.
constexpr int maxArpeggioIndex = 5;
constexpr uint16_t noArpeggio = 0xFFFF;
// OR-ing 0x08 into the group byte turns 0 into 8, 1 into 9 (replaced by 8) and 2 into 10 (a kit);
// values that already have bit 3 set stay as they are.
constexpr uint8_t voiceTypeBit = 0x08;
constexpr uint8_t bassVoiceType = 9;
constexpr uint8_t normalVoiceType = 8;
constexpr uint8_t drumKitVoiceType = 10;
constexpr size_t arpeggioIndexAt = 58;
// Byte 4 of a record is the program number passed to the bank lookups.
constexpr size_t programAt = 4;
// The logs keep their last 128 KB when a run writes into an existing one.
constexpr juce::int64 logKeptBytes = 128 * 1024;

const juce::String errorTitle = "Error";

// Log lines quote source-list lines and file names as they were read; JUCE's
// conversion overruns its buffer on malformed UTF-8.
juce::String lineText (const std::string& line)
{
    return juce::String::fromUTF8 (sanitiseUtf8 (line).c_str());
}

juce::String inFolder (const juce::File& folder, const juce::String& name)
{
    return folder.getFullPathName() + juce::File::getSeparatorString() + name;
}

// A record's display number and short name: "0001 Piano".
std::string entryPrefix (const ConvertVoiceEntry& entry)
{
    char number[16];
    // The first two record bytes form a little-endian index counted from 0; index 5 prints as
    // "0006 ".
    std::snprintf (number, sizeof (number), "%04d ", int (entry.record[0] | (entry.record[1] << 8)) + 1);
    return number + entry.shortName.toStdString();
}

void addLines (Lines& to, const Lines& from, const std::string& prefix)
{
    // Each copied line gets "<prefix>: " in front, so every log line names its entry and, for
    // kits, its key.
    for (const auto& line : from)
        to.push_back (prefix + ": " + line);
}

// State of one run, shared by every entry: the folder that files go into, the log lines, and the
// files written so far.
struct Run
{
    juce::File runFolder;
    Lines errors;
    Lines warnings;
    std::vector<juce::File> writtenFiles;
};

// The split set's Repeat flag follows its first record (bit 7 of the byte
// after the sample entry set means Repeat off); the writers give every record
// that flag.
void settleRepeatFlag (R8iInfoUse& splits, const std::string& prefix, Lines& warnings)
{
    // The records are gathered once, and the first one decides the flag for the whole set.
    const auto records = gatherSplitRecords (splits, false);
    if (records.empty())
        return;
    const bool repeatOff = (records.front().head.keyLow & 0x80) != 0;
    // repeat becomes 1 when bit 7 of the first record's keyLow is clear.
    splits.repeat = repeatOff ? 0 : 1;
    // Each record whose bit differs adds its own warning line, so two differing records give two
    // lines.
    for (const auto& record : records)
        if (((record.head.keyLow & 0x80) != 0) != repeatOff)
            warnings.push_back (prefix + ": Split repeat different! Fixed to first");
}

void importSplits (const QRN_Parameter_R8& block, bool kitForm, VoiceBuffer& buffer, R8iInfoUse& splits,
                   const std::string& prefix, Run& run)
{
    for (const auto& record : block.records)
    {
        // Fresh lists per record, so that only this record's lines receive the prefix on their way
        // into the run's lists.
        Lines errors, warnings;
        importBankSplit (record, kitForm, buffer, splits, errors, warnings);
        addLines (run.errors, errors, prefix);
        addLines (run.warnings, warnings, prefix);
    }
    // Runs after every record is in, so the check sees the whole split set.
    settleRepeatFlag (splits, prefix, run.warnings);
}

// Null (with an error line) when the bank has no instrument for the record.
std::unique_ptr<VoiceManager> buildVoice (const QRN_SoundBank_R8& bank, const VoiceRecord& record,
                                          const std::string& prefix, Run& run)
{
    // The lookup uses the table's own bank bytes; convertEntry replaces the MSB only after the
    // model has been built.
    const auto block = bank.findProgramEntry (record[programAt], record[VoiceCommonBlock::bankMsb],
                                              record[VoiceCommonBlock::bankLsb]);
    if (block == nullptr)
    {
        run.errors.push_back (prefix + ": Can't find the normal sound in SoundBank!");
        return nullptr;
    }
    auto voice = std::make_unique<VoiceManager> (false, true, true, std::make_shared<VoiceBuffer> (bufferAlignment));
    importSplits (*block, false, *voice->buffer, *voice->voiceSplits, prefix, run);
    return voice;
}

std::unique_ptr<VoiceManager> buildKit (const QRN_SoundBank_R8& bank, const VoiceRecord& record,
                                        const std::string& prefix, Run& run)
{
    const SoundBankInstrument* set = bank.findInstrument (record[programAt], record[VoiceCommonBlock::bankMsb],
                                                          record[VoiceCommonBlock::bankLsb]);
    if (set == nullptr)
    {
        run.errors.push_back (prefix + ": Can't find the drum sound in SoundBank!");
        return nullptr;
    }
    auto kit = std::make_unique<VoiceManager> (true, true, true, std::make_shared<VoiceBuffer> (bufferAlignment));
    // Keys run from startNote up to but not including endNote, bounded by the model's key count;
    // notePrograms is indexed from startNote, so key startNote + 3 uses entry 3.
    for (int key = set->startNote; key < set->endNote && key < VoiceManager::keyCount; ++key)
    {
        const size_t index = size_t (key - set->startNote);
        // A key past the list, or with no program, gets no splits.
        if (index >= set->notePrograms.size() || set->notePrograms[index] == nullptr)
            continue;
        const std::string keyPrefix = prefix + "[Note=" + std::to_string (key) + "]";
        importSplits (*set->notePrograms[index], true, *kit->buffer, *kit->drumNotes[size_t (key)]->splits, keyPrefix,
                      run);
    }

    auto groups = set->exclusiveGroups();
    // Groups beyond the eighth are dropped with one warning; kept group g is stored as g + 1, so
    // the first group becomes 1.
    if (groups.size() > size_t (maxExclusiveGroups))
    {
        groups.resize (size_t (maxExclusiveGroups));
        run.warnings.push_back (prefix + ": Exclusive Groups can't be more than " + std::to_string (maxExclusiveGroups)
                                + ", fixed");
    }
    for (size_t g = 0; g < groups.size(); ++g)
        for (const uint8_t key : groups[g])
            if (key < VoiceManager::keyCount)
                kit->drumNotes[key]->exclusiveGroup = uint8_t (g + 1);
    return kit;
}

// The file of one voice: its name made one file-name component of the run
// folder, and a name another voice of the run already took counted up.
void writeEntry (VoiceManager& model, const std::string& prefix, Run& run)
{
    // The number-and-name prefix becomes the file stem, converted from UTF-8 to the ANSI code page
    // first.
    const juce::String stem = convertedFileStem (utf8ToAnsi (prefix.c_str()));
    const juce::String path = uniquePath (inFolder (run.runFolder, stem), model.fileExtension());
    const juce::File file = fileForPath (path);
    // A path whose parent is not the run folder itself counts as a failed write, as does a failed
    // writeToFile; either case adds one error line and adds nothing to writtenFiles.
    if (file.getParentDirectory() != run.runFolder || !model.writeToFile (path))
    {
        run.errors.push_back (toStdString (path) + ": Write failed!");
        return;
    }
    run.writtenFiles.push_back (file);
}

void convertEntry (const QRN_SoundBank_R8& bank, const ConvertVoiceEntry& entry, Run& run)
{
    const std::string prefix = entryPrefix (entry);
    VoiceRecord record = entry.record;

    // The fixes work on a copy of the table record; type refers to the copy's group byte, so
    // changes land there.
    uint8_t& type = record[VoiceCommonBlock::voiceGroup];
    type = uint8_t (type | voiceTypeBit);
    if (type == bassVoiceType)
    {
        type = normalVoiceType;
        run.warnings.push_back (prefix + ": bass, fixed to normal");
    }
    // Bytes 58 and 59 are read as a little-endian word: 0xFFFF passes, while 7 is logged and both
    // bytes are zeroed.
    const int arpeggio = record[arpeggioIndexAt] | (record[arpeggioIndexAt + 1] << 8);
    if (arpeggio != noArpeggio && arpeggio > maxArpeggioIndex)
    {
        run.warnings.push_back (prefix + ": wArpIndex = " + std::to_string (arpeggio) + ", fixed to 0");
        record[arpeggioIndexAt] = record[arpeggioIndexAt + 1] = 0;
    }

    // The kit choice uses the group after the OR, so a table byte of 2 makes a kit.
    const bool kit = type == drumKitVoiceType;
    auto model = kit ? buildKit (bank, record, prefix, run) : buildVoice (bank, record, prefix, run);
    if (model == nullptr)
        return;
    // The repaired record becomes the whole common block; the bank MSB is then overwritten with
    // the kit or voice value, after the bank lookup has already used the table's MSB.
    std::copy (record.begin(), record.end(), model->common.bytes.begin());
    model->common[VoiceCommonBlock::bankMsb] = kit ? VoiceCommonBlock::kitBankMsb : VoiceCommonBlock::voiceBankMsb;
    writeEntry (*model, prefix, run);
}

void writeLog (const juce::File& file, const juce::String& welcome, const Lines& lines)
{
    // The logger trims an existing log and appends its header; the lines
    // follow in one stream rather than one open per line.
    {
        // Scoped so the logger closes the file before the stream opens it; JUCE's FileLogger trims
        // an existing file to its last 128 KB and writes the welcome header.
        juce::FileLogger header (file, welcome, logKeptBytes);
    }
    // FileOutputStream writes at the end of an existing file, so the lines follow the header just
    // written.
    juce::FileOutputStream out (file);
    if (!out.openedOk())
        return;
    for (const auto& line : lines)
        out << lineText (line) << "\r\n";
}
} // namespace

VoiceConversionResult runVoiceConversion (const VoiceConversionPaths& paths, const VoiceConversionSinks& sinks)
{
    VoiceConversionResult result;
    // Each new step line also sets the bar to -1 until the next progress value arrives.
    const auto status = [&] (const juce::String& text)
    {
        if (sinks.status)
            sinks.status (text);
        if (sinks.progress)
            sinks.progress (-1.0);
    };
    const auto progress = [&] (double value)
    {
        if (sinks.progress)
            sinks.progress (value);
    };
    // Stores the message, shows it either as an error box titled "Error" or as an untitled closing
    // box, and returns a copy of result as it stands.
    const auto finish = [&] (bool isError, const juce::String& message)
    {
        result.message = message;
        if (sinks.message)
            sinks.message (isError, isError ? errorTitle : juce::String(), message);
        return result;
    };
    const auto isFile = [] (const juce::String& path) { return fileForPath (path).existsAsFile(); };

    // Empty paths are checked before existence, and the first failing row in this order ends the
    // run; an empty bank path reports "SoundBank Error!" without touching the disk.
    const std::pair<bool, const char*> checks[] = {
        { paths.soundBankList.isEmpty(), "SoundBank Error!" },
        { paths.voiceTable.isEmpty(), "VoiceTable Error!" },
        { paths.voiceTableName.isEmpty(), "VoiceTableName Error!" },
        { paths.outputFolder.isEmpty(), "Output Folder Error!" },
        { !isFile (paths.soundBankList), "SoundBank Error!" },
        { !isFile (paths.voiceTable), "VoiceTable Error!" },
        { !isFile (paths.voiceTableName), "VoiceTableName Error!" },
    };
    for (const auto& [failed, message] : checks)
        if (failed)
            return finish (true, message);

    Run run;
    status ("step 1/4: Loading SoundBank...");
    QRN_SoundBank_R8 bank;
    // On failure every bank error line goes into the box, one per line, and also into
    // result.errors.
    if (!buildSoundBankFromSourceList (bank, paths.soundBankList, run.errors))
    {
        juce::String message = "Load Error Log:";
        for (const auto& line : run.errors)
            message << "\r\n" << lineText (line);
        result.errors = run.errors;
        return finish (true, message);
    }

    status ("step 2/4: Loading VoiceTable and VoiceTableName...");
    std::vector<ConvertVoiceEntry> preset, gm2, mega;
    if (!readConversionVoiceTable (readFileBytes (paths.voiceTable), readFileBytes (paths.voiceTableName), preset, gm2,
                                   mega))
    {
        result.errors = run.errors;
        return finish (true, "VoiceTable or VoiceTableName Error!");
    }

    // Two runs in one second get two folders: nothing of an earlier run is replaced.
    const std::string stamp = sinks.clock ? sinks.clock() : currentTimeStamp();
    run.runFolder = fileForPath (uniquePath (inFolder (fileForPath (paths.outputFolder), "output" + juce::String (stamp))));
    // The folder counts as made only when creation reports success and a directory exists
    // afterwards.
    if (!run.runFolder.createDirectory().wasOk() || !run.runFolder.isDirectory())
    {
        result.errors = run.errors;
        return finish (true, "Create Folder Error!");
    }
    result.runFolder = run.runFolder;

    status ("step 3/4: Converting sounds...");
    // Progress is reported before each entry as i / n, so 4 entries show 0, 0.25, 0.5 and 0.75,
    // then 1.0 once all are done.
    for (size_t i = 0; i < preset.size(); ++i)
    {
        progress (double (i) / double (preset.size()));
        convertEntry (bank, preset[i], run);
    }
    progress (1.0);

    status ("step 4/4: Writing log files...");
    // Both logs are written even when a list is empty, so each run folder holds both files.
    writeLog (run.runFolder.getChildFile ("errLog.txt"), "Convert Error Log:", run.errors);
    writeLog (run.runFolder.getChildFile ("warningLog.txt"), "Convert warning Log:", run.warnings);

    // The lists move into the result only after the logs have been written from them.
    result.errors = std::move (run.errors);
    result.warnings = std::move (run.warnings);
    result.writtenFiles = std::move (run.writtenFiles);
    result.completed = true;
    return finish (false, "Complete! The log files are in the output folder.");
}
