/*
 * Builds the music part of an expansion file. collectFiles gathers each pack's style, arpeggio and
 * pad entries kind by kind and names them with kind and group marks. writeTo measures those files,
 * then writes the header, kind table and file table ahead of the files' bytes, streamed in the
 * same order. mergeFrom instead reads an existing part, checks every offset and name against the
 * part's length, copies each file out to a music folder under a shifted group and gathers it, so a
 * later writeTo writes the merged part. files, sizes and kindCounts must stay parallel and in kind
 * order: writeTo computes each kind's first-entry offset from kindCounts over that order, and
 * measureFiles refills sizes on every writeTo.
 */
#include "release/model/MusicPartBuilder.h"

#include "release/model/ExpansionVoicePart.h"
#include "release/model/RefPackInfo.h"
#include "release/model/StreamCopy.h"
#include "shared/FileUtils.h"
#include "style/model/StyleData.h"
#include "voice/model/ByteOrder.h"
#include "voice/model/ContainedPath.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <string>

void MusicPartBuilder::reset()
{
    // Zeroes all three kind counts; the lines below empty the gathered lists.
    kindCounts = {};
    files.clear();
    sizes.clear();
    totalSize = 0;
}

juce::String MusicPartBuilder::groupMark (int group)
{
    // paddedLeft only pads, so 7 gives "P007^" and 1000 would give "P1000^"; mergeFrom keeps
    // groups at 999 or below.
    return "P" + juce::String (group).paddedLeft ('0', 3) + "^";
}

void MusicPartBuilder::collectFiles (const std::vector<std::shared_ptr<RefPackInfo>>& packs)
{
    reset();
    // The name tables list packs by bank select LSB; the group numbers follow them.
    auto ordered = packs;
    // Null packs are dropped before sorting so the comparator never dereferences one.
    ordered.erase (std::remove (ordered.begin(), ordered.end(), nullptr), ordered.end());
    // The sort is stable, so packs with the same bank select LSB keep their given order.
    std::stable_sort (ordered.begin(), ordered.end(),
                      [] (const auto& a, const auto& b) { return a->getBankLsb() < b->getBankLsb(); });

    for (int kind = 0; kind < kindCount; ++kind)
    {
        // The counter restarts for each kind and advances only for packs that have files of that
        // kind. Example: packs at LSB 1 (styles and arpeggios) and LSB 3 (styles only) give styles
        // P000 and P001, and the LSB 1 arpeggios P000.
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
        // A file that cannot be measured counts as 0 bytes and adds nothing to totalSize.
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
        // Offsets and sizes are stored in 32 bits. With three files the data offset is 52 + 36 + 3
        // x 72 = 304, and that plus all file sizes must not pass 2^32 - 1.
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
        // Eight bytes: two zero-terminated four-byte tags.
        for (const char c : { 'F', 'F', 'M', '\0', '2', '0', '0', '\0' })
            head.push_back (static_cast<uint8_t> (c));
        // A reserved zero, the kind count, the kind table offset (52), the kind table size (36),
        // the name field width (64) and another zero; with the tags and the five words below this
        // makes 52 bytes.
        for (const uint64_t v : { uint64_t (0), uint64_t (kindCount), kindTableOffset, uint64_t (kindEntrySize) * kindCount,
                                  uint64_t (nameFieldSize), uint64_t (0) })
            put32 (v);
        for (int i = 0; i < 5; ++i)
            put32 (0xFFFFFFFF);

        // Each kind's entries start where the previous kind's end; this holds only because files
        // are stored in kind order.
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
            // Zero padding fills the field to 64 bytes; names of 64 bytes or more were refused
            // above, so each name ends in at least one zero.
            head.resize (head.size() + nameFieldSize - name.size(), 0);
            put32 (fileData);
            put32 (sizes[i]);
            fileData += sizes[i];
        }
        // The built header must end exactly where file data begins, or the stored offsets would
        // point at the wrong bytes.
        if (head.size() != dataOffset)
            return false;

        // File data goes out in entry order, each file at its measured size, so the offsets
        // computed above match; any failed copy makes the whole write return false.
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
        // A thrown standard exception, such as a failed allocation, becomes false like any other
        // failure.
        return false;
    }
}

bool MusicPartBuilder::build (const std::vector<std::shared_ptr<RefPackInfo>>& packs, const juce::String& path)
{
    collectFiles (packs);
    return writeTo (path);
}

// --- Merge ---------------------------------------------------------------------------------

namespace
{
// "ExSty/P000^" before the file name.
constexpr size_t markedPrefixLength = 11;

// The three parts of an accepted entry name: the kind text, the group read from the mark's three
// digits, and the plain file name after the mark.
struct MusicEntryName
{
    std::string kindPart; // "ExSty", "ExArp" or "ExMpd"
    int group = 0;
    std::string fileName;
};

bool isPlainFileName (const std::string& name)
{
    // Refuses an empty name, "." and "..", a leading '~', a drive prefix such as "C:", control
    // characters, and either slash.
    if (name.empty() || name == "." || name == ".." || name[0] == '~')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false; // a drive prefix
    return std::none_of (name.begin(), name.end(), [] (char c) {
        const auto b = static_cast<unsigned char> (c);
        return b < 0x20 || b == 0x7F || c == '/' || c == '\\';
    });
}

// The parts of a 64-byte name field, which must hold its terminator; nothing
// for a name that does not name a file of this kind in one group.
std::optional<MusicEntryName> parseMusicEntryName (const uint8_t* field, int kind)
{
    // The terminator must lie within the 64-byte field; a field with no zero byte is refused
    // instead of being read past its end.
    const auto* end = static_cast<const uint8_t*> (std::memchr (field, 0, MusicPartBuilder::nameFieldSize));
    if (end == nullptr)
        return std::nullopt;
    const std::string name (reinterpret_cast<const char*> (field), static_cast<size_t> (end - field));
    // At least one character must follow the 11-byte mark, so the file name is never empty.
    if (name.size() <= markedPrefixLength)
        return std::nullopt;
    MusicEntryName parts;
    parts.kindPart = name.substr (0, 5);
    // Positions 5, 6 and 10 must hold '/', 'P' and '^', and the kind text must match the kind
    // whose table listed the entry.
    if (parts.kindPart != ("Ex" + commonKindTag (kind)).toStdString() || name[5] != '/' || name[6] != 'P' || name[10] != '^')
        return std::nullopt;
    for (size_t i = 7; i < 10; ++i)
    {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        // Example: "ExArp/P012^a.arp" gives group 12 and file name "a.arp".
        parts.group = parts.group * 10 + (name[i] - '0');
    }
    parts.fileName = name.substr (markedPrefixLength);
    if (! isPlainFileName (parts.fileName))
        return std::nullopt;
    return parts;
}

bool readAt (juce::InputStream& in, uint64_t position, void* into, size_t length)
{
    // A short read counts as failure, so callers never use a partly filled buffer.
    return in.setPosition ((int64_t) position) && in.read (into, (int) length) == (int) length;
}

// The copied style moved to its new bank LSBs and saved again as a device style.
bool remapStyle (const juce::String& path, const std::map<uint8_t, uint8_t>& lsbMap)
{
    StyleData style;
    // Only a style that loads, has format code 5 and has its required sections is remapped;
    // anything else fails the merge.
    if (style.load (path, false) != 0 || style.formatCode != 5 || ! style.hasRequiredSections())
        return false;
    style.remapExpansionBankLsb (lsbMap);
    return style.save (path, 5);
}
} // namespace

int MusicPartBuilder::mergeFrom (const juce::String& musicFolder, uint64_t fileLimit,
                                 const std::array<uint32_t, kindCount>& groupBases,
                                 const std::map<uint8_t, uint8_t>& lsbMap, const juce::String& musicPartPath)
{
    try
    {
        if (musicFolder.isEmpty() || musicPartPath.isEmpty())
            return mergeFailed;
        const auto folder = fileForPath (musicFolder);
        const auto stream = openRegularFileStream (fileForPath (musicPartPath));
        if (stream == nullptr || stream->getTotalLength() < 0)
            return mergeFailed;
        auto& in = *stream;
        const auto length = (uint64_t) in.getTotalLength();
        // Testing size <= length - offset only after offset <= length means offset + size is never
        // formed, so values read from the file cannot overflow it.
        const auto inside = [length] (uint64_t offset, uint64_t size) { return offset <= length && size <= length - offset; };

        uint8_t head[headerSize];
        if (length < headerSize || ! readAt (in, 0, head, headerSize))
            return mergeFailed;
        // Each four-byte compare includes the tag's zero terminator. The kind count must be
        // exactly 3, so the kind table below has a fixed size.
        if (std::memcmp (head, "FFM", 4) != 0 || std::memcmp (head + 4, "200", 4) != 0 || readU32LE (head + 8) != 0
            || readU32LE (head + 12) != (uint32_t) kindCount)
            return mergeFailed;
        // The kind table offset is taken from the file and need not be 52; only its bounds are
        // checked.
        const uint64_t kindTableOffset = readU32LE (head + 16);
        uint8_t kindTable[kindEntrySize * kindCount];
        if (! inside (kindTableOffset, sizeof (kindTable)))
            return mergePartOutside;
        if (! readAt (in, kindTableOffset, kindTable, sizeof (kindTable)))
            return mergeFailed;

        for (int kind = 0; kind < kindCount; ++kind)
        {
            const uint8_t* kindEntry = kindTable + kindEntrySize * (size_t) kind;
            // The third word of each kind entry, the table size, is not read; count x 72 is used
            // instead.
            const uint64_t count = readU32LE (kindEntry);
            const uint64_t firstEntry = readU32LE (kindEntry + 4);
            // The table is read whole only once it is known to lie inside the part.
            if (! inside (firstEntry, count * fileEntrySize))
                return mergePartOutside;
            // count comes from 32 bits, so count x 72 fits in 64 bits, and the check above bounded
            // it by the part's length before this allocation.
            std::vector<uint8_t> entries ((size_t) (count * fileEntrySize));
            if (! entries.empty() && ! readAt (in, firstEntry, entries.data(), entries.size()))
                return mergeFailed;

            for (uint64_t i = 0; i < count; ++i)
            {
                const uint8_t* entry = entries.data() + i * fileEntrySize;
                const uint64_t dataOffset = readU32LE (entry + nameFieldSize);
                const uint64_t size = readU32LE (entry + nameFieldSize + 4);
                // The size limit is tested before the bounds, so an oversized file reports
                // mergeFileTooLarge even if it also lies outside the part.
                if (size > fileLimit)
                    return mergeFileTooLarge;
                if (! inside (dataOffset, size))
                    return mergePartOutside;
                const auto name = parseMusicEntryName (entry, kind);
                if (! name.has_value())
                    return mergeFailed;
                // Group numbers stay three digits, so a merged part merges again.
                const uint64_t group = uint64_t (name->group) + groupBases[(size_t) kind];
                // Example: group 2 with base 5 becomes 7, and the entry is later named with
                // "P007^"; a group above 999 fails the merge.
                if (group > 999)
                    return mergeFailed;

                // The folder starts empty: an existing path is one this merge wrote.
                const auto target = containedChildFile (
                    folder, name->kindPart + "/" + std::to_string (group) + "/" + name->fileName);
                // containedChildFile gives nothing for a path it refuses, and that fails the merge
                // just as an existing target does.
                if (! target.has_value() || target->exists() || ! in.setPosition ((int64_t) dataOffset))
                    return mergeFailed;
                const auto targetPath = target->getFullPathName();
                // The stream was positioned at dataOffset just above; exactly size bytes are
                // copied from there.
                if (! writeFileStreamed (targetPath, [&] (const FileChunkWriter& write) { return copyStreamBytes (in, size, write); }))
                    return mergeFailed;
                // The style is remapped in its copy; the part being read is not changed.
                if (kind == musicStyle && ! remapStyle (targetPath, lsbMap))
                    return mergeFailed;

                // Files stay in kind order, as the kind table of the written part counts them.
                const auto before = std::accumulate (kindCounts.begin(), kindCounts.begin() + kind + 1, ptrdiff_t (0));
                const auto newName = name->kindPart + "/" + groupMark ((int) group).toStdString() + name->fileName;
                // Example: counts {2, 1, 0} and kind 1 give before = 3, so the new arpeggio goes
                // after both styles and the existing arpeggio.
                files.insert (files.begin() + before, { targetPath, newName, kind });
                ++kindCounts[(size_t) kind];
            }
        }
        // Every entry of every kind has been copied and gathered, and kindCounts includes them.
        return merged;
    }
    catch (const std::exception&)
    {
        return mergeFailed;
    }
}
