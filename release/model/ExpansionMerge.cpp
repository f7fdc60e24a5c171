#include "release/model/ExpansionMerge.h"

#include "release/model/ExpansionFile.h"
#include "release/model/ExpansionVoicePart.h"
#include "release/model/ResolvedPaths.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/LanguageManager.h"
#include "voice/model/ByteOrder.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

bool allocateMergeBankLsbs (const std::vector<std::set<uint8_t>>& usedLsbs, std::vector<BankLsbMap>& maps)
{
    constexpr int lsbCount = 128;
    std::array<bool, lsbCount> used {};
    maps.assign (usedLsbs.size(), {});
    for (size_t input = 0; input < usedLsbs.size(); ++input)
    {
        for (const auto lsb : usedLsbs[input])
        {
            if (lsb >= lsbCount)
                return false;
            if (! used[lsb])
            {
                used[lsb] = true;
                continue;
            }
            const auto free = std::find (used.begin(), used.end(), false);
            if (free == used.end())
                return false;
            *free = true;
            maps[input][lsb] = static_cast<uint8_t> (free - used.begin());
        }
    }
    return true;
}

namespace
{
// A failed step: its translated message (none for the final write) ends the merge.
struct MergeFailure : std::runtime_error
{
    explicit MergeFailure (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

juce::String text (const char* key) { return LanguageManager::getInstance()->translate (key); }

[[noreturn]] void fail (const juce::String& message) { throw MergeFailure (message); }

void require (bool condition, const char* key)
{
    if (! condition)
        fail (text (key));
}

constexpr const char* loadError = "Release_Mpk_Load_Error";
constexpr const char* writeError = "Error";
// A name block counts its groups in one byte.
constexpr size_t maxNameGroups = 255;

void removeFolder (const juce::String& root)
{
    std::error_code ignored;
    std::filesystem::remove_all (fileForPath (root).getFullPathName().toStdString(), ignored);
}

bool createFolder (const juce::String& path)
{
    const auto folder = fileForPath (path);
    return folder.createDirectory().wasOk() && folder.isDirectory();
}

// An input that cannot be merged: the file named, then why.
juce::String inputMessage (const juce::String& path, const char* reasonKey)
{
    return text ("Release_Warning_File_Error_Part1") + path + text ("Release_Warning_File_Error_Part2") + "\n"
           + text (reasonKey);
}

const char* reasonKey (ExpansionFileProblem problem)
{
    switch (problem)
    {
        case ExpansionFileProblem::missing: return "File_Not_Exist";
        case ExpansionFileProblem::notPlainFile: return "Release_Mpk_Not_Plain_File_Hint";
        case ExpansionFileProblem::notExpansionFile: return "Release_Mpk_Not_Expansion_Hint";
        case ExpansionFileProblem::cutShort: return "File_Cut_Short_Hint";
        case ExpansionFileProblem::partOutside: return "Release_Mpk_Part_Outside_Hint";
        case ExpansionFileProblem::none:
        case ExpansionFileProblem::unreadable:
        case ExpansionFileProblem::notWritten: break;
    }
    return loadError;
}

// A step's check on one input's bytes; the input is named when it fails.
struct InputCheck
{
    const juce::String& path;

    void operator() (bool condition, const char* reason = loadError) const
    {
        if (! condition)
            fail (inputMessage (path, reason));
    }
};

std::vector<uint8_t> readPart (const juce::String& path) { return readFileBytes (path); }

// The merged parts are read once by the container writer and removed with
// the work folder: they go without the sync of a lasting save.
template <typename Produce>
bool writeWorkFileWith (const juce::String& path, Produce&& produce)
{
    const auto file = fileForPath (path);
    if (! file.deleteFile())
        return false;
    juce::FileOutputStream out (file, 1 << 18); // many small samples in few writes
    if (! out.openedOk() || ! produce (out))
        return false;
    out.flush();
    return out.getStatus().wasOk();
}

bool writeWorkFile (const juce::String& path, const std::vector<uint8_t>& bytes)
{
    return ! bytes.empty()
           && writeWorkFileWith (path, [&bytes] (juce::FileOutputStream& out) { return out.write (bytes.data(), bytes.size()); });
}

// The bank's image goes out sample by sample: a whole image in memory beside
// the bank would hold every sample twice. False also when it cannot be laid out.
bool writeBankWorkFile (const juce::String& path, QRN_SoundBank_R8& bank)
{
    return writeWorkFileWith (path, [&bank] (juce::FileOutputStream& out) {
        return bank.writeImage ([&out] (const uint8_t* bytes, size_t length) { return out.write (bytes, length); }) > 0;
    });
}

uint64_t partSize (const juce::String& path)
{
    const auto size = readableFileSize (path);
    require (size.has_value(), writeError);
    return *size;
}

// --- Name tables -------------------------------------------------------------------

const char nameTableMagic[] = "ExFileName"; // the 10 characters compared

std::array<NameTableSource, 4> emptyMergedSources()
{
    std::array<NameTableSource, 4> sources;
    for (size_t b = 0; b < sources.size(); ++b)
        sources[b].blockName = nameTableBlockNames[b];
    sources[0].lists.resize (6);
    sources[1].lists.resize (2);
    return sources;
}

// Appends one input's block to the merged source of its name: names, groups
// (their first positions moved on by the names already there) and, where the
// source has value lists, the values; "PresetShort" bank values take their
// LSB through the map. Each group must lie within the block's names.
void appendBlock (NameTableSource& source, const NameBlock& block, const BankLsbMap& lsbMap, const InputCheck& check)
{
    const bool keepsLists = ! source.lists.empty();
    check (! keepsLists || block.lists.size() == source.lists.size());

    const uint64_t base = source.names.size();
    for (size_t k = 0; k < block.groupNames.size(); ++k)
    {
        // A group past its block's names would point into the next input's
        // names in the merged block, and the keyboard's reader refuses it.
        const auto& range = block.groupRanges[k];
        check (uint64_t (range.first) + range.count <= block.names.size());
        const uint64_t first = base + range.first;
        check (first <= std::numeric_limits<uint32_t>::max());
        source.groupNames.push_back (block.groupNames[k]);
        source.groupRanges.push_back ({ block.groupRanges[k].count, static_cast<uint32_t> (first) });
    }
    source.names.insert (source.names.end(), block.names.begin(), block.names.end());
    if (! keepsLists)
        return;
    for (size_t l = 0; l < block.lists.size(); ++l)
    {
        auto values = block.lists[l];
        if (source.blockName == nameTableBlockNames[0] && l == 4)
            for (auto& value : values)
                if (const auto moved = lsbMap.find (static_cast<uint8_t> (value & 0x7F)); moved != lsbMap.end())
                    value = static_cast<uint16_t> ((value & ~0x7F) | (moved->second & 0x7F));
        source.lists[l].insert (source.lists[l].end(), values.begin(), values.end());
    }
}

// Reads the blocks of one input's "Name.bin" into the merged sources.
void mergeNameTable (const std::vector<uint8_t>& table, std::array<NameTableSource, 4>& sources, const BankLsbMap& lsbMap,
                     const InputCheck& check)
{
    const size_t magicLength = std::strlen (nameTableMagic);
    check (table.size() >= 12 && std::memcmp (table.data(), nameTableMagic, magicLength) == 0);
    check (table.size() >= 16);
    const uint64_t count = readU32LE (table.data() + 12);
    check (count <= sources.size() && table.size() >= 16 + 4 * count);
    for (uint64_t b = 0; b < count; ++b)
    {
        const uint64_t offset = readU32LE (table.data() + 16 + 4 * b);
        check (offset < table.size(), "Release_Mpk_Part_Outside_Hint");
        NameBlock block;
        check (readVoiceNameBlock (table, offset, block));
        for (auto& source : sources)
        {
            if (source.blockName != block.blockName)
                continue; // blocks with other names are not merged
            appendBlock (source, block, lsbMap, check);
            if (source.groupNames.size() > maxNameGroups)
                fail (text ("Release_Mpks_Music_Group_Exceed_Head") + juce::String ((int) maxNameGroups)
                      + text ("Release_Mpks_Music_Group_Exceed_Tail"));
        }
    }
}

bool fitsIn32 (uint64_t value) { return value <= std::numeric_limits<uint32_t>::max(); }
} // namespace

bool mergeExpansionFiles (std::vector<juce::String>& errors, InstrumentInfo info, const std::vector<juce::String>& inputPaths,
                          const juce::String& outputPath)
{
    return mergeExpansionFiles (errors, info, inputPaths, outputPath, AppFolders::get().TempMergeFolder);
}

bool mergeExpansionFiles (std::vector<juce::String>& errors, InstrumentInfo info, const std::vector<juce::String>& inputPaths,
                          const juce::String& outputPath, const juce::String& workRoot)
{
    bool madeWorkFolder = false;
    try
    {
        require (inputPaths.size() >= 2, "Release_Mpks_Selected_Too_few");
        // The work folders are emptied by a merge or an export: an output or an
        // input there would be lost, so nothing is deleted before these checks.
        const auto& folders = AppFolders::get();
        // Links are followed all the way, also into a work folder not made yet.
        require (workRoot.isNotEmpty() && outputPath.isNotEmpty(), writeError);
        for (const auto& folder : { workRoot, folders.TempMergeFolder, folders.TempExportFolder })
            if (pathLiesIn (outputPath, folder))
                fail (text ("Release_Warning_File_Save_Error_Part1") + outputPath + text ("Release_Warning_File_Save_Error_Part2")
                      + "\n" + text ("Release_Mpks_Output_In_Work_Folder_Hint"));
        for (const auto& input : inputPaths)
        {
            const InputCheck check { input };
            check (input.isNotEmpty(), "File_Not_Exist");
            check (! pathLiesIn (input, workRoot) && ! pathLiesIn (input, folders.TempMergeFolder));
            // No input changes on disk: the output may not replace one.
            check (! pathsLeadToSameFile (input, outputPath), "Release_Mpks_Output_Is_Input_Hint");
        }

        // 2, 3: the work folder anew, each input split into its own folder.
        removeFolder (workRoot);
        madeWorkFolder = true;
        require (createFolder (workRoot), writeError);
        std::vector<ExpansionWorkPaths> inputs;
        for (size_t j = 0; j < inputPaths.size(); ++j)
        {
            const auto folder = fileForPath (workRoot).getChildFile (juce::String ((int) j)).getFullPathName();
            require (createFolder (folder), writeError);
            inputs.push_back (makeReleaseWorkPaths (folder));
            auto problem = ExpansionFileProblem::none;
            if (! splitExpansionFile (inputPaths[j], inputs.back(), &problem))
            {
                // The work folder could not take the parts: not the input's fault.
                require (problem != ExpansionFileProblem::notWritten, writeError);
                fail (inputMessage (inputPaths[j], reasonKey (problem)));
            }
        }

        // 4.
        const auto mergedFolder = fileForPath (workRoot).getChildFile ("Merged").getFullPathName();
        require (createFolder (mergedFolder), writeError);
        const auto merged = makeReleaseWorkPaths (mergedFolder);

        // 5, 6: the voice-info tables and the bank LSBs they use.
        std::vector<std::vector<VoiceInfoEntry>> tables (inputs.size());
        std::vector<std::set<uint8_t>> usedLsbs (inputs.size());
        for (size_t j = 0; j < inputs.size(); ++j)
        {
            const InputCheck check { inputPaths[j] };
            check (readVoiceInfoTable (readPart (inputs[j].voiceInfo), tables[j]));
            for (const auto& entry : tables[j])
            {
                // A bank select LSB has seven bits; the allocation has a flag for each.
                check (entry[VoiceCommonBlock::bankLsb] < 128);
                usedLsbs[j].insert (entry[VoiceCommonBlock::bankLsb]);
            }
        }
        std::vector<BankLsbMap> lsbMaps;
        require (allocateMergeBankLsbs (usedLsbs, lsbMaps), "Release_Mpks_BankLsb_Exceed");

        // 7: the entries one after another, numbered on and moved.
        std::vector<VoiceInfoEntry> entries;
        for (size_t j = 0; j < inputs.size(); ++j)
        {
            const uint64_t before = entries.size();
            const InputCheck check { inputPaths[j] };
            for (auto entry : tables[j])
            {
                const uint64_t number = readU16LE (entry.data()) + before;
                check (number <= 0xFFFF);
                writeU16LE (entry.data(), static_cast<uint16_t> (number));
                auto& lsb = entry[VoiceCommonBlock::bankLsb];
                if (const auto moved = lsbMaps[j].find (lsb); moved != lsbMaps[j].end())
                    lsb = moved->second;
                entries.push_back (entry);
            }
        }
        tables.clear();
        const auto voiceInfo = writeVoiceInfoTable (entries);
        require (writeWorkFile (merged.voiceInfo, voiceInfo), writeError);

        // 8: the name tables, with each input's group bases per music kind.
        auto sources = emptyMergedSources();
        std::vector<std::array<uint32_t, MusicPartBuilder::kindCount>> groupBases (inputs.size());
        for (size_t j = 0; j < inputs.size(); ++j)
        {
            for (int kind = 0; kind < MusicPartBuilder::kindCount; ++kind)
                groupBases[j][(size_t) kind] = static_cast<uint32_t> (sources[(size_t) kind + 1].groupNames.size());
            mergeNameTable (readPart (inputs[j].nameTable), sources, lsbMaps[j], InputCheck { inputPaths[j] });
        }
        NameTableLayout layout;
        const auto names = writeNameTableFile (sources, layout);
        require (writeWorkFile (merged.nameTable, names), writeError);

        // 9: the music files.
        const uint64_t fileLimit = uint64_t (info.fileLimitKb) * 1024;
        MusicPartBuilder music;
        for (size_t j = 0; j < inputs.size(); ++j)
        {
            const int result = music.mergeFrom (merged.musicFiles, fileLimit, groupBases[j], lsbMaps[j], inputs[j].music);
            if (result == MusicPartBuilder::mergeFileTooLarge)
                fail (text ("Release_Mpks_Common_File_Size_Exceed_Head") + juce::String ((int) j + 1)
                      + text ("Release_Mpks_Common_File_Size_Exceed_Tail"));
            const InputCheck check { inputPaths[j] };
            check (result != MusicPartBuilder::mergePartOutside, "Release_Mpk_Part_Outside_Hint");
            check (result == MusicPartBuilder::merged);
        }
        require (music.writeTo (merged.music), writeError);
        require (music.getTotalSize() <= info.musicDataLimit, "Release_Export_MusicDataSize_Exceed");

        // 10: the sound banks, each moved to its new LSBs and merged.
        {
            QRN_SoundBank_R8 bank;
            for (size_t j = 0; j < inputs.size(); ++j)
            {
                QRN_SoundBank_R8 part;
                const InputCheck check { inputPaths[j] };
                check (part.loadFromFile (inputs[j].bank) > 0);
                part.remapBankLsbs (lsbMaps[j]);
                require (bank.mergeBank (part), writeError);
            }
            bank.setName (expansionBankName);
            bank.setBaseAddress (info.soundBankBaseAddress);
            bank.bankId = expansionBankId;
            require (writeBankWorkFile (merged.bank, bank), writeError);
            require (bank.getParameterAreaSize() <= info.voiceParameterLimit, "Release_Export_VoiceParamSize_Exceed");
        }

        // 11, 12: the capacities.
        const uint64_t v = partSize (merged.bank), t = partSize (merged.voiceInfo), n = partSize (merged.nameTable);
        require (n <= uint64_t (info.nameTableLimitKb) * 1024, "Release_Export_NameBinSize_Exceed");
        ExpansionLayout placed;
        const int fits = layOutExpansion (v, t, n, info, placed);
        require (fits != expansionTooLarge, "Release_Export_Flash1Size_Exceed");
        require (fits == expansionBuilt, writeError);
        const uint64_t blockBase = v + t + ExpansionHeader::blockOffsetBase;
        require (fitsIn32 (v) && fitsIn32 (t) && fitsIn32 (n) && fitsIn32 (placed.musicOffset)
                     && fitsIn32 (blockBase + layout.padOffset),
                 "Release_Export_Flash1Size_Exceed");

        // 13: the container.
        ExpansionHeader header;
        header.musicOffset = (uint32_t) placed.musicOffset;
        header.styleBlockOffset = (uint32_t) (blockBase + layout.styleOffset);
        header.arpBlockOffset = (uint32_t) (blockBase + layout.arpOffset);
        header.padBlockOffset = (uint32_t) (blockBase + layout.padOffset);
        header.bankSize = (uint32_t) v;
        header.voiceInfoSize = (uint32_t) t;
        header.nameTableSize = (uint32_t) n;
        header.blockCount = (uint16_t) layout.blockCount;
        if (! writeExpansionContainer (merged, header, outputPath))
            fail ({}); // no message of its own

        // 14.
        removeFolder (workRoot);
        return true;
    }
    catch (const MergeFailure& failure)
    {
        if (failure.what()[0] != 0)
            errors.push_back (juce::String::fromUTF8 (failure.what()));
    }
    catch (const std::exception&)
    {
        errors.push_back (text (writeError));
    }
    if (madeWorkFolder)
        removeFolder (workRoot);
    return false;
}
