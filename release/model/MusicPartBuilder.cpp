#include "release/model/MusicPartBuilder.h"

#include "release/model/RefPackInfo.h"
#include "release/model/StreamCopy.h"
#include "shared/FileUtils.h"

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

        std::vector<uint8_t> head;
        head.reserve ((size_t) dataOffset);
        const auto put32 = [&head] (uint64_t v) {
            for (int i = 0; i < 4; ++i)
                head.push_back (static_cast<uint8_t> (v >> (8 * i)));
        };
        for (const char c : { 'F', 'F', 'M', '\0', '2', '0', '0', '\0' })
            head.push_back (static_cast<uint8_t> (c));
        for (const uint64_t v : { uint64_t (0), uint64_t (kindCount), kindTableOffset, uint64_t (kindEntrySize) * kindCount,
                                  uint64_t (nameFieldSize), uint64_t (0) })
            put32 (v);
        for (int i = 0; i < 5; ++i)
            put32 (0xFFFFFFFF);

        uint64_t firstEntry = fileTableOffset;
        for (int kind = 0; kind < kindCount; ++kind)
        {
            const uint64_t count = kindCounts[(size_t) kind];
            put32 (count);
            put32 (firstEntry);
            put32 (fileEntrySize * count);
            firstEntry += fileEntrySize * count;
        }

        uint64_t fileData = dataOffset;
        for (size_t i = 0; i < files.size(); ++i)
        {
            const auto& name = files[i].name;
            head.insert (head.end(), name.begin(), name.end());
            head.resize (head.size() + nameFieldSize - name.size(), 0);
            put32 (fileData);
            put32 (sizes[i]);
            fileData += sizes[i];
        }
        if (head.size() != dataOffset)
            return false;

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
