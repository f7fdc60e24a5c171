#include "release/model/MusicPartBuilder.h"

#include "release/model/RefPackInfo.h"
#include "release/model/StreamCopy.h"
#include "shared/FileUtils.h"
#include "voice/model/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <limits>

void MusicPartBuilder::reset()
{
    kindCounts = {};
    files.clear();
    sizes.clear();
    totalSize = 0;
}

juce::String MusicPartBuilder::groupMark (int group)
{
    return "P" + juce::String (group).paddedLeft ('0', 3) + "^";
}

void MusicPartBuilder::collectFiles (const std::vector<std::shared_ptr<RefPackInfo>>& packs)
{
    reset();
    // The name tables list packs by bank select LSB; the group numbers follow them.
    auto ordered = packs;
    ordered.erase (std::remove (ordered.begin(), ordered.end(), nullptr), ordered.end());
    std::stable_sort (ordered.begin(), ordered.end(),
                      [] (const auto& a, const auto& b) { return a->getBankLsb() < b->getBankLsb(); });

    for (int kind = 0; kind < kindCount; ++kind)
    {
        int group = 0;
        for (const auto& pack : ordered)
        {
            const auto common = pack->getCommonGroup (kind);
            if (common == nullptr || common->getFiles().empty())
                continue;
            const auto prefix = "Ex" + commonKindTag (kind) + "/" + groupMark (group++);
            for (const auto& entry : common->getFiles())
            {
                files.push_back ({ entry->getPath(), (prefix + entry->getName()).toStdString(), kind });
                ++kindCounts[(size_t) kind];
            }
        }
    }
}

void MusicPartBuilder::measureFiles()
{
    sizes.clear();
    totalSize = 0;
    for (const auto& file : files)
    {
        const auto size = readableFileSize (file.path).value_or (0);
        sizes.push_back (size);
        totalSize += size;
    }
}

bool MusicPartBuilder::writeTo (const juce::String& path)
{
    try
    {
        measureFiles();
        const uint64_t kindTableOffset = headerSize;
        const uint64_t fileTableOffset = kindTableOffset + uint64_t (kindEntrySize) * kindCount;
        const uint64_t dataOffset = fileTableOffset + uint64_t (fileEntrySize) * files.size();
        if (dataOffset + totalSize > std::numeric_limits<uint32_t>::max())
            return false;
        for (const auto& file : files)
            if (file.name.size() >= nameFieldSize)
                return false; // no room for the terminator

        std::vector<uint8_t> head (dataOffset, 0);
        uint8_t* p = head.data();
        std::memcpy (p, "FFM", 4);
        std::memcpy (p + 4, "200", 4);
        writeU32LE (p + 12, kindCount);
        writeU32LE (p + 16, (uint32_t) kindTableOffset);
        writeU32LE (p + 20, kindEntrySize * kindCount);
        writeU32LE (p + 24, (uint32_t) nameFieldSize);
        for (int i = 0; i < 5; ++i)
            writeU32LE (p + 32 + 4 * i, 0xFFFFFFFF);

        uint64_t firstEntry = fileTableOffset;
        for (int kind = 0; kind < kindCount; ++kind)
        {
            uint8_t* k = p + kindTableOffset + kindEntrySize * (uint64_t) kind;
            writeU32LE (k, kindCounts[(size_t) kind]);
            writeU32LE (k + 4, (uint32_t) firstEntry);
            writeU32LE (k + 8, fileEntrySize * kindCounts[(size_t) kind]);
            firstEntry += uint64_t (fileEntrySize) * kindCounts[(size_t) kind];
        }

        uint64_t fileData = dataOffset;
        for (size_t i = 0; i < files.size(); ++i)
        {
            uint8_t* e = p + fileTableOffset + fileEntrySize * i;
            std::memcpy (e, files[i].name.data(), files[i].name.size());
            writeU32LE (e + nameFieldSize, (uint32_t) fileData);
            writeU32LE (e + nameFieldSize + 4, (uint32_t) sizes[i]);
            fileData += sizes[i];
        }

        return writeFileStreamed (path, [&] (const FileChunkWriter& write) {
            if (! write (head.data(), head.size()))
                return false;
            for (size_t i = 0; i < files.size(); ++i)
                if (! copyWholeFile (fileForPath (files[i].path), sizes[i], write))
                    return false;
            return true;
        });
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool MusicPartBuilder::build (const std::vector<std::shared_ptr<RefPackInfo>>& packs, const juce::String& path)
{
    collectFiles (packs);
    return writeTo (path);
}
