// The one-touch block ("OtsS"): four settings of four parts, each a voice, its
// six setup bytes and, in V03, its setup events. Alone it is a ".qs" file.
#include "style/model/StyleData.h"

#include "shared/FileUtils.h"
#include "style/model/ContainerBytes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace StyleDefinitions;

using namespace containerbytes;

namespace
{
using Bytes = std::vector<uint8_t>;

// This is the version value for which part records carry setup events after their eight fixed
// bytes.
constexpr int v03 = 5;

Bytes buildOtsBlock (const std::vector<std::shared_ptr<OtsInfo>>& settings, int version)
{
    Bytes payload;
    for (const auto& setting : settings)
    {
        const auto b = setting->encode (version);
        payload.insert (payload.end(), b.begin(), b.end());
    }
    // The block is laid out as the tag, then a word holding the payload size plus one, then 4,
    // which readOts reads as the parts per setting, then each setting's records. For example, a
    // 100-byte payload gives the word 101 and a 107-byte block, matching the length plus 6 that
    // readOts returns.
    Bytes out (oneTouchBlockTag.begin(), oneTouchBlockTag.end());
    putWord (out, payload.size() + 1);
    out.push_back (4);
    out.insert (out.end(), payload.begin(), payload.end());
    return out;
}

// One setup event as the part record holds it: the kind, a length byte for the
// text kinds (0xF0 and up), then the data. A read gathers repeated kinds into
// one event; data longer than one event of its kind is written as repeated
// events again, so it reads back as it was.
void appendSetupEvent (Bytes& out, const VoiceSetupEvent& e)
{
    const auto kind = static_cast<uint8_t> (e.number);
    // Empty data still writes one whole event: the kind followed by a zero length byte for text
    // kinds, two zero bytes for kinds 0xE0 to 0xEF, or one zero byte below 0xE0.
    if (e.data.empty())
    {
        out.push_back (kind);
        if (kind >= 0xF0)
            out.push_back (0);
        else
            out.insert (out.end(), kind >= 0xE0 ? 2 : 1, 0);
        return;
    }
    // Example: 300 bytes of a text kind give two events, with lengths 255 and 45. Three bytes of a
    // kind in the 0xE0 range give two events, the second padded with one zero.
    const size_t size = kind >= 0xF0 ? 255 : kind >= 0xE0 ? 2 : 1;
    for (size_t at = 0; at < e.data.size(); at += size)
    {
        const auto count = std::min (size, e.data.size() - at);
        out.push_back (kind);
        if (kind >= 0xF0)
            out.push_back (static_cast<uint8_t> (count));
        out.insert (out.end(), e.data.begin() + (int64_t) at, e.data.begin() + (int64_t) (at + count));
        if (kind < 0xF0)
            out.insert (out.end(), size - count, 0); // a fixed-size kind is always whole
    }
}

// --- The built-in block --------------------------------------------------------------------

// Parts in the order 1 Right1, 1 Right2, 2 Right1, 2 Right2, 3 Right1, 3 Right2,
// 4 Right1, 4 Right2, every Right3, every Left.
constexpr size_t columnCount = 10;
// Right1 and Right2 of setting s take columns 2s and 2s+1, so setting 2, part 0 is column 4. Part
// 2 of every setting maps to column 8 and part 3 to column 9.
size_t columnOf (size_t setting, size_t part) { return part < 2 ? setting * 2 + part : 6 + part; }

struct EventRow
{
    uint32_t kind;
    // This holds one data entry per column, picked by columnOf.
    std::array<Bytes, columnCount> data;
};

Bytes text (const char* t)
{
    // The data keeps the string's terminating zero byte.
    Bytes b (t, t + std::strlen (t));
    b.push_back (0);
    return b;
}

std::vector<std::pair<uint32_t, Bytes>> defaultEvents (size_t column)
{
    // This gives every column the same data.
    const auto same = [] (Bytes b) {
        std::array<Bytes, columnCount> all;
        all.fill (b);
        return all;
    };
    using A = std::array<Bytes, columnCount>;
    const std::vector<EventRow> rows {
        { 0x10, A { { { 64 }, { 64 }, { 64 }, { 64 }, { 64 }, { 30 }, { 64 }, { 64 }, { 64 }, { 64 } } } },
        { 0x11, A { { { 64 }, { 64 }, { 64 }, { 64 }, { 64 }, { 127 }, { 64 }, { 64 }, { 64 }, { 64 } } } },
        { 0x20, same ({ 64 }) },
        { 0x21, same ({ 64 }) },
        { 0x22, same ({ 64 }) },
        { 0x23, same ({ 64 }) },
        { 0x24, same ({ 64 }) },
        { 0x25, same ({ 64 }) },
        { 0x30, same ({ 0 }) },
        { 0x31, same ({ 25 }) },
        { 0x32, A { { { 1 }, { 1 }, { 0 }, { 1 }, { 1 }, { 0 }, { 1 }, { 1 }, { 1 }, { 1 } } } },
        { 0x33, A { { { 83 }, { 80 }, { 88 }, { 80 }, { 78 }, { 83 }, { 82 }, { 80 }, { 80 }, { 80 } } } },
        { 0x34, A { { { 86 }, { 83 }, { 95 }, { 83 }, { 78 }, { 88 }, { 85 }, { 82 }, { 85 }, { 83 } } } },
        { 0x35, A { { { 80 }, { 78 }, { 86 }, { 78 }, { 70 }, { 80 }, { 78 }, { 78 }, { 78 }, { 78 } } } },
        { 0x36, same ({ 64 }) },
        { 0x37, same ({ 64 }) },
        { 0xE0, A { { { 145, 1 }, { 145, 1 }, { 208, 7 }, { 145, 1 }, { 145, 1 }, { 145, 1 }, { 145, 1 }, { 145, 1 },
                      { 145, 1 }, { 145, 1 } } } },
        { 0x40, A { { { 64 }, { 64 }, { 61 }, { 64 }, { 64 }, { 64 }, { 64 }, { 64 }, { 64 }, { 64 } } } },
        { 0xE1, A { { { 152, 1 }, { 152, 1 }, { 216, 2 }, { 152, 1 }, { 152, 1 }, { 152, 1 }, { 152, 1 }, { 152, 1 },
                      { 152, 1 }, { 152, 1 } } } },
        { 0x41, A { { { 64 }, { 67 }, { 64 }, { 69 }, { 64 }, { 64 }, { 64 }, { 64 }, { 67 }, { 67 } } } },
        { 0xE2, same ({ 255, 255 }) },
        { 0xE3, same ({ 255, 0 }) },
        { 0xE4, same ({ 255, 255 }) },
        { 0xE5, same ({ 255, 255 }) },
        { 0x42, A { { { 5 }, { 4 }, { 4 }, { 13 }, { 5 }, { 5 }, { 13 }, { 5 }, { 13 }, { 4 } } } },
        { 0x43, A { { { 5 }, { 3 }, { 22 }, { 6 }, { 5 }, { 4 }, { 1 }, { 5 }, { 1 }, { 3 } } } },
        { 0xE6, A { { { 100, 0 }, { 204, 0 }, { 191, 0 }, { 67, 0 }, { 100, 0 }, { 112, 8 }, { 67, 0 }, { 100, 0 },
                      { 67, 0 }, { 216, 0 } } } },
        { 0xE7, A { { { 80, 0 }, { 152, 1 }, { 199, 0 }, { 64, 0 }, { 80, 0 }, { 112, 8 }, { 64, 0 }, { 80, 0 },
                      { 64, 0 }, { 60, 0 } } } },
        { 0xE8, A { { { 26, 0 }, { 26, 3 }, { 96, 1 }, { 64, 0 }, { 40, 0 }, { 94, 0 }, { 64, 0 }, { 26, 0 },
                      { 64, 0 }, { 26, 3 } } } },
        { 0xE9, A { { { 255, 255 }, { 64, 0 }, { 42, 0 }, { 64, 0 }, { 255, 255 }, { 28, 0 }, { 64, 0 },
                      { 255, 255 }, { 64, 0 }, { 64, 0 } } } },
        { 0xEA, A { { { 255, 255 }, { 255, 255 }, { 255, 255 }, { 67, 0 }, { 255, 255 }, { 255, 255 }, { 64, 0 },
                      { 255, 255 }, { 64, 0 }, { 255, 255 } } } },
        { 0x70, same ({ 0 }) },
        { 0x71, A { { { 0 }, { 9 }, { 6 }, { 6 }, { 0 }, { 3 }, { 5 }, { 0 }, { 0 }, { 6 } } } },
        { 0x72, same ({ 255 }) },
        { 0xF0, same (text ("Up")) },
        { 0xF1, same (text ("Filter&Volume 1")) },
        { 0x80, same ({ 2 }) },
        { 0x81, same ({ 64 }) },
        { 0x82, A { { { 16 }, { 16 }, { 80 }, { 16 }, { 16 }, { 80 }, { 16 }, { 16 }, { 16 }, { 16 } } } },
    };
    std::vector<std::pair<uint32_t, Bytes>> events;
    // Every column gets one event per row, in row order. Only setting 3 Right1 then has its two
    // text events replaced.
    for (const auto& row : rows)
        events.push_back ({ row.kind, row.data[column] });
    if (column == columnOf (2, 0)) // setting 3 Right1
        for (auto& [kind, data] : events)
        {
            if (kind == 0xF0)
                data = text ("Pad 1");
            if (kind == 0xF1)
                data = text ("Filter&Volume 4");
        }
    return events;
}

Bytes buildDefaultOts()
{
    struct PartDefault
    {
        VoiceKey voice;
        uint8_t volume;
        int8_t octave;
    };
    // Each entry is a part's voice (msb, lsb, program), its volume and its octave, for four
    // settings of four parts each.
    const std::array<std::array<PartDefault, 4>, 4> parts { {
        { { { { 121, 10, 65 }, 120, -1 }, { { 121, 10, 49 }, 0, 0 }, { { 121, 10, 60 }, 0, -1 }, { { 121, 11, 48 }, 0, 0 } } },
        { { { { 121, 10, 0 }, 120, 0 }, { { 121, 10, 48 }, 100, 0 }, { { 121, 10, 60 }, 0, -1 }, { { 121, 11, 48 }, 0, 0 } } },
        { { { { 121, 15, 91 }, 120, 0 }, { { 121, 11, 5 }, 100, 0 }, { { 121, 10, 60 }, 0, -1 }, { { 121, 11, 48 }, 0, 0 } } },
        { { { { 121, 10, 61 }, 120, 0 }, { { 121, 10, 56 }, 100, 0 }, { { 121, 10, 60 }, 0, -1 }, { { 121, 11, 48 }, 0, 0 } } },
    } };
    std::vector<std::shared_ptr<OtsInfo>> settings;
    for (size_t s = 0; s < 4; ++s)
    {
        settings.push_back (std::make_shared<OtsInfo>());
        for (size_t p = 0; p < 4; ++p)
        {
            auto& layer = *settings[s]->layers[p];
            const auto& d = parts[s][p];
            layer.msb = d.voice.msb;
            layer.lsb = d.voice.lsb;
            layer.program = d.voice.program;
            layer.setupEvents.clear();
            // The six setup bytes are the volume, a zero flag, the octave stored as a byte (−1
            // becomes 255), then 0, 0 and 64.
            layer.setupEvents.setup = { d.volume, 0, static_cast<uint8_t> (d.octave), 0, 0, 64 };
            for (const auto& [kind, data] : defaultEvents (columnOf (s, p)))
                layer.setupEvents.addBytes (kind, data);
        }
    }
    // The built-in block always uses the V03 layout, so its records carry the setup events.
    return buildOtsBlock (settings, v03);
}
} // namespace

const std::vector<uint8_t>& defaultOtsBlock()
{
    // The block is built on the first call only. Later calls return the same block, and the
    // reference stays valid for the rest of the program.
    static const Bytes block = buildDefaultOts();
    return block;
}

// --- Part records ---------------------------------------------------------------------------

std::vector<uint8_t> OtsLayerInfo::encode (int version) const
{
    const auto& setup = setupEvents.setup;
    // There are eight fixed bytes. The fourth packs setup[0] into its low seven bits and sets the
    // top bit when setup[1] is nonzero, so a read gives back setup[1] only as 0 or 1.
    Bytes out { msb, lsb, program, static_cast<uint8_t> ((setup[0] & 0x7F) | (setup[1] != 0 ? 0x80 : 0)),
                setup[2], setup[3], setup[4], setup[5] };
    if (version == v03)
    {
        Bytes events;
        for (const auto& e : setupEvents.events)
            appendSetupEvent (events, e);
        // Only V03 appends a word with the events' byte count, followed by the events themselves.
        putWord (out, events.size());
        out.insert (out.end(), events.begin(), events.end());
    }
    return out;
}

int64_t OtsLayerInfo::read (const std::vector<uint8_t>& bytes, int version, int64_t offset)
{
    try
    {
        // The layer is cleared first so that nothing from an earlier read remains.
        clear();
        msb = byteAt (bytes, offset);
        lsb = byteAt (bytes, offset + 1);
        program = byteAt (bytes, offset + 2);
        const auto first = byteAt (bytes, offset + 3);
        auto& setup = setupEvents.setup;
        setup[0] = first & 0x7F;
        setup[1] = first >> 7;
        for (int i = 0; i < 4; ++i)
            setup[(size_t) i + 2] = byteAt (bytes, offset + 4 + i);
        // Records in any version other than V03 are always eight bytes long.
        if (version != v03)
            return 8;

        const int64_t length = wordAt (bytes, offset + 8);
        const int64_t start = offset + 10, end = start + length;
        // The events must fit both inside the record's stated length and inside the bytes given;
        // running past either fails the read with -1.
        if (end > (int64_t) bytes.size())
            throw ContainerReadFault();
        for (int64_t at = start; at < end;)
        {
            const uint8_t kind = bytes[(size_t) at++];
            // An event's data size follows from its kind: one byte below 0xE0, two bytes from
            // 0xE0, and from 0xF0 a length byte that follows the kind.
            int64_t count = 1;
            if (kind >= 0xF0)
            {
                if (at >= end)
                    throw ContainerReadFault();
                count = bytes[(size_t) at++];
            }
            else if (kind >= 0xE0)
                count = 2;
            if (at + count > end)
                throw ContainerReadFault();
            setupEvents.addBytes (kind, Bytes (bytes.begin() + at, bytes.begin() + at + count));
            at += count;
        }
        // This is the size consumed: the eight fixed bytes, the length word and the events.
        return 10 + length;
    }
    catch (const std::exception&)
    {
        return -1;
    }
}

std::vector<uint8_t> OtsInfo::encode (int version) const
{
    Bytes out;
    // Records are written back to back with no count or separator. The reader finds each record's
    // end from its fixed size or its length word.
    for (const auto& layer : layers)
    {
        const auto record = layer->encode (version);
        out.insert (out.end(), record.begin(), record.end());
    }
    return out;
}

// --- The block ----------------------------------------------------------------------------------

int64_t StyleData::readOts (const std::vector<uint8_t>& bytes, int version, int64_t offset)
{
    try
    {
        // At least four bytes must remain at offset, and they must match the block tag, or the
        // read fails.
        if (offset < 0 || (int64_t) bytes.size() - offset < 4
            || ! std::equal (oneTouchBlockTag.begin(), oneTouchBlockTag.end(), bytes.begin() + offset))
            return -1;
        const int64_t length = wordAt (bytes, offset + 4);
        const uint8_t partsPerSetting = byteAt (bytes, offset + 6);
        int64_t at = offset + 7;

        std::vector<std::shared_ptr<OtsInfo>> settings;
        OtsLayerInfo scratch (0);
        const auto lists = currentVoiceTable();
        // Each of the four settings holds partsPerSetting − 1 right parts followed by one left
        // part, which always goes into layers[3]. Right parts after the third are read into
        // scratch and dropped, only to step over their bytes. With 4 parts per setting, the three
        // right parts fill layers 0 to 2.
        for (int s = 0; s < 4; ++s)
        {
            auto setting = std::make_shared<OtsInfo>();
            const auto rightParts = static_cast<uint8_t> (partsPerSetting - 1);
            for (int r = 0; r < rightParts; ++r)
            {
                auto& layer = r < 3 ? *setting->layers[(size_t) r] : scratch;
                const auto size = layer.read (bytes, version, at);
                if (size < 0)
                    return -1;
                at += size;
            }
            const auto size = setting->layers[3]->read (bytes, version, at);
            if (size < 0)
                return -1;
            at += size;
            for (const auto& layer : setting->layers)
                layer->refreshVoice (lists.get());
            settings.push_back (setting);
        }
        // The settings replace otsSettings only after all four were read, so a failed read leaves
        // the current ones in place.
        otsSettings = std::move (settings);
        // The result is the whole block: the tag and length word (6 bytes) plus the length, which
        // counts the parts byte and the records.
        return length + 6;
    }
    catch (const std::exception&)
    {
        return -1;
    }
}

// The current settings are encoded with the record layout of the given version.
std::vector<uint8_t> StyleData::buildOts (int version) const { return buildOtsBlock (otsSettings, version); }

// The built-in block goes through the same reader as a file, so its voices are refreshed just as
// for a loaded block.
bool StyleData::applyDefaultOts() { return readOts (defaultOtsBlock(), v03, 0) >= 0; }

bool StyleData::saveOtsFile (const juce::String& filePath) const
{
    try
    {
        // A ".qs" file is the bare block in the V03 layout, which loadOtsFile reads back from
        // offset 0. The block size minus six is the value of its length field.
        const auto block = buildOts (v03);
        // The length field holds 16 bits; a longer block would not read back.
        return block.size() - 6 <= 0xFFFF && writeFileVector (filePath, block);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool StyleData::loadOtsFile (const juce::String& filePath)
{
    try
    {
        // A failure to read the file and a failure to parse it both give false.
        return readOts (readFileBytes (filePath), v03, 0) >= 0;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
