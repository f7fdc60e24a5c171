#include "release/model/ExpansionSizes.h"

#include "platform/FilePaths.h"
#include "release/model/FileReadAhead.h"
#include "release/model/RefPackInfo.h"
#include "shared/FileUtils.h"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>

namespace
{
// The samples of the voice and kit files take no more room in the pool than
// the files on disk (each sample's 16-byte entry stays behind, its alignment
// adds up to 31 bytes): with room for the files' bytes and a little more, the
// pool is filled in place, never copied into larger storage midway. The room
// is only reserved: pages that no sample fills are never touched. Returns the
// size of the largest file, which sizes the read-ahead's buffers.
size_t reserveForContentFiles (const std::vector<juce::String>& paths, VoiceBuffer& buffer)
{
    uint64_t total = 0, largest = 0;
    for (const auto& path : paths)
    {
        const auto size = readableFileSize (path).value_or (0);
        total += size;
        largest = std::max (largest, size);
    }
    // A target past the pool's 32-bit range fails when it is loaded, as before.
    buffer.reservePool ((size_t) std::min<uint64_t> (total + total / 32, std::numeric_limits<uint32_t>::max()));
    return largest <= (uint64_t) std::numeric_limits<int>::max() ? (size_t) largest : 0;
}
} // namespace

PackContents loadTargetPackContents (const std::vector<std::shared_ptr<RefPackInfo>>& packs,
                                     std::vector<juce::String>& errors)
{
    if (packs.empty() || packs.size() > maximumPackCount)
        throw std::runtime_error ("a target holds 1 to 128 packs");
    std::set<int> lsbs;
    for (const auto& pack : packs)
        if (pack == nullptr || ! lsbs.insert (pack->getBankLsb()).second)
            throw std::runtime_error ("two packs under one bank select LSB");

    // A pack whose file could not be read has no contents to give: the export
    // stops, naming each such pack file, before a file is read.
    bool allRead = true;
    for (const auto& pack : packs)
        if (! pack->isReadable())
        {
            errors.push_back (formatExportFileError (pack->getName(), fileNameOfPath (pack->getPath()), pack->getPath()));
            allRead = false;
        }
    if (! allRead)
        throw std::runtime_error ("a pack file cannot be read");

    // One reader for every file of the call: it reads on through the packs
    // while the file before is parsed.
    std::vector<juce::String> paths;
    for (const auto& pack : packs)
    {
        const auto files = pack->expansionFilePaths();
        paths.insert (paths.end(), files.begin(), files.end());
    }
    const auto buffer = std::make_shared<VoiceBuffer> (32);
    const auto largest = reserveForContentFiles (paths, *buffer);
    FileReadAhead files (std::move (paths), largest);
    PackContents contents;
    for (const auto& pack : packs)
    {
        std::vector<std::shared_ptr<RefFileInfoBase>> failed;
        auto loaded = pack->buildExpansionPack (buffer, failed, &files);
        if (loaded == nullptr)
        {
            if (! failed.empty())
                errors.push_back (formatExportFileError (pack->getName(), failed.front()->getName(), failed.front()->getPath()));
            throw std::runtime_error ("a voice or kit file of a pack cannot be loaded");
        }
        contents[pack->getBankLsb()] = std::move (loaded);
    }
    return contents;
}

uint64_t roundUpToKilobyte (uint64_t bytes)
{
    return (bytes + 1023) / 1024 * 1024;
}

uint64_t bankWorkSizeFor (uint64_t bankFileSize, uint64_t largestSample)
{
    return roundUpToKilobyte (bankFileSize + (largestSample > 32 ? largestSample - 32 : 0));
}

uint64_t voiceInfoTableSize (const PackContents& contents)
{
    uint64_t count = 0;
    for (const auto& [lsb, pack] : contents)
        if (pack != nullptr)
            count += pack->voiceAndKitCount();
    return voiceInfoHeaderSize + VoiceCommonBlock::byteSize * count;
}

uint64_t nameDataTableSize (const PackContents& contents)
{
    uint64_t size = nameTableHeaderSize;
    for (const auto& source : nameTableSources (contents))
        size += expansionVoiceTableSize (source.names, source.groupNames, source.lists.size());
    return size;
}

uint64_t musicDataSize (const std::vector<std::shared_ptr<RefPackInfo>>& packs, std::vector<juce::String>& errors)
{
    uint64_t total = 0;
    for (const auto& pack : packs)
    {
        if (pack == nullptr)
            continue;
        for (int kind = 0; kind < musicFileKindCount; ++kind)
        {
            const auto group = pack->getCommonGroup (kind);
            if (group == nullptr)
                continue;
            for (const auto& entry : group->getFiles())
            {
                const auto size = readableFileSize (entry->getPath()).value_or (0);
                if (size == 0)
                    errors.push_back (formatExportFileError (pack->getName(), entry->getName(), entry->getPath()));
                total += size;
            }
        }
    }
    return total;
}

bool calculateExpansionSizes (QRN_SoundBank_R8& bank, const PackContents& contents,
                              const std::vector<std::shared_ptr<RefPackInfo>>& packs,
                              std::vector<juce::String>& errors, ExpansionSizes& sizes)
{
    sizes = {};
    try
    {
        const int32_t laidOut = bank.computeSize();
        if (laidOut < 0)
            return false;
        ExpansionSizes result;
        result.parameterSize = bank.getParameterAreaSize();
        result.bankSize = roundUpToKilobyte ((uint64_t) laidOut);
        result.bankWorkSize = bankWorkSizeFor ((uint64_t) laidOut, bank.getLargestSampleSize());
        result.voiceInfoSize = voiceInfoTableSize (contents);
        result.nameDataSize = nameDataTableSize (contents);

        std::vector<juce::String> musicErrors;
        result.musicSize = musicDataSize (packs, musicErrors);
        if (! musicErrors.empty())
        {
            errors.insert (errors.end(), musicErrors.begin(), musicErrors.end());
            return false;
        }
        result.voicePartSize = result.bankSize + result.voiceInfoSize + result.nameDataSize + 32;
        result.installSize = result.voiceInfoSize + result.nameDataSize + 32 + result.bankWorkSize;
        sizes = result;
        return true;
    }
    catch (const std::exception&)
    {
        sizes = {};
        return false;
    }
}
