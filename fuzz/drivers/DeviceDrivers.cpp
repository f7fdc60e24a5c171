// The keyboard's frames, its link and table replies, and its voice tables.
#include "drivers/FuzzDrivers.h"

#include "device/DeviceProtocol.h"
#include "device/DeviceVoiceTable.h"
#include "device/VoiceTableFormat.h"

#include "device/VoiceTableBuilders.h"
#include "support/SimulatedKeyboard.h"

namespace hvfuzz
{
namespace
{
// The payload through the three reply readers; true when one took it.
bool readReplies (const ByteVector& payload)
{
    // Every reader sees every payload. The results are gathered into taken instead of being
    // returned early, so one payload can be taken by more than one reader.
    LinkReply reply;
    std::uint32_t total = 0, blocks = 0, sequence = 0;
    ByteVector data;
    bool taken = parseLinkReply (payload, reply);
    // The parse call stands on the left of ||, so it still runs when the link reader has already
    // taken the payload; with the operands swapped it would be skipped.
    taken = parseTableHeader (payload, total, blocks) || taken;
    if (parseTableBlock (payload, sequence, data))
    {
        taken = true;
        // The 6 matches the block seed below, where four sequence bytes and two length bytes come
        // before the five data bytes of "Hello".
        require (data.size() + 6 <= payload.size(), "a block's data lies within its payload");
    }
    return taken;
}

ByteVector linkReply (std::uint8_t status)
{
    // A reply built from a default-constructed Info and the given status; the seeds use the
    // statuses 0x80 and 0x81.
    return hvtest::SimulatedKeyboard::linkReplyPayload (hvtest::SimulatedKeyboard::Info(), status);
}

// A short expansion pair: one pack voice that is also a Preset voice.
Bytes expansionNames()
{
    // One block in a table headed "ExFileName"; the second voice-table seed pairs it with a
    // one-record expansion info table.
    return vtb::blockTable ("ExFileName", { vtb::block ({ "PresetShort", { "Pack" }, { { 1, 0 } }, { "Pack Grand" }, {} }) });
}
} // namespace

bool runDeviceFrame (const uint8_t* data, size_t size)
{
    std::uint8_t command = 0;
    ByteVector payload;
    // Bytes that are not a frame end the run as refused, before any check runs.
    if (!parseSysEx (data, size, command, payload))
        return false;
    // What was read is built back into the same payload.
    std::uint8_t again = 0;
    ByteVector repeated;
    // The frame is rebuilt from the parsed command and payload and parsed again; both must come
    // back unchanged.
    const auto frame = buildSysEx (payload, command);
    require (parseSysEx (frame.data(), frame.size(), again, repeated) && again == command && repeated == payload,
             "a frame built from what was read reads back the same");
    // The reply readers' verdict is dropped here, so any frame that parses counts as taken.
    readReplies (payload);
    return true;
}

std::vector<Bytes> deviceFrameSeeds()
{
    using Keyboard = hvtest::SimulatedKeyboard;
    return {
        buildSysEx ({ DeviceProtocol::linkOn }, DeviceProtocol::linkCommand),
        buildSysEx (linkReply (0x80), DeviceProtocol::linkCommand),
        Keyboard::headerFrame (DeviceProtocol::tableCommand, 3000, 3),
        Keyboard::blockFrame (DeviceProtocol::tableCommand, 1, Bytes (40, 0x5A)),
        buildSysEx ({ DeviceProtocol::acknowledge }, DeviceProtocol::alternateTableCommand),
    };
}

bool runDeviceReply (const uint8_t* data, size_t size)
{
    return readReplies (ByteVector (data, data + size));
}

std::vector<Bytes> deviceReplySeeds()
{
    Bytes header, block;
    // The header seed is 3000 and then 3, each written as four little-endian bytes, so 3000
    // (0x0BB8) gives B8 0B 00 00.
    for (std::uint32_t v : { 3000u, 3u })
        for (int i = 0; i < 4; ++i)
            header.push_back (std::uint8_t (v >> (8 * i)));
    block = { 2, 0, 0, 0, 5, 0, 'H', 'e', 'l', 'l', 'o' };
    return { linkReply (0x80), linkReply (0x81), header, block };
}

// Five parts: the voice-info table, the English and Chinese name tables, the
// expansion voice-info and file-name tables.
bool runVoiceTable (const uint8_t* data, size_t size)
{
    // splitParts always returns five parts, so the indexing below stays in range even for an input
    // with no markers; tables the input lacks arrive empty.
    const auto parts = splitParts (data, size, 5);
    DeviceVoiceTable table;
    if (!table.load (parts[0], parts[1], parts[2], parts[3], parts[4]))
        return false;
    const auto lists = table.getLists();
    // Each voice in the four category lists is looked up again by its own key.
    for (const auto* categories : { &lists->presetCategories, &lists->gm2Categories, &lists->megaCategories,
                                    &lists->expansionCategories })
        for (const auto& category : *categories)
            for (const auto& voice : category.voices)
                table.findVoices (voice->key());
    return true;
}

std::vector<Bytes> voiceTableSeeds()
{
    const auto set = vtb::smallSet();
    const auto pack = vtb::expansionInfo ({ vtb::record (0, 121, 10, 0) });
    // The first seed leaves both expansion parts empty; the second fills them with one record and
    // the names above.
    return {
        joinParts ({ set.info, set.english, set.chinese, {}, {} }),
        joinParts ({ set.info, set.english, set.chinese, pack, expansionNames() }),
    };
}

// Two parts: a voice-info table and one name table.
bool runConversionTable (const uint8_t* data, size_t size)
{
    const auto parts = splitParts (data, size, 2);
    std::vector<ConvertVoiceEntry> preset, gm2, mega;
    const bool read = readConversionVoiceTable (parts[0], parts[1], preset, gm2, mega);
    // A refused read must leave all three output lists empty.
    require (read || (preset.empty() && gm2.empty() && mega.empty()), "a refused table leaves no voices");
    return read;
}

std::vector<Bytes> conversionTableSeeds()
{
    const auto set = vtb::smallSet();
    return { joinParts ({ set.info, set.english }), joinParts ({ set.info, set.chinese }) };
}
} // namespace hvfuzz
