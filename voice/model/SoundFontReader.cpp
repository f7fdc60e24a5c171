/*
 * Parses a SoundFont 2 bank from a file or a memory buffer into the object model. readFrom clears
 * all state, then runs parseRiff, buildObjects and linkObjects in that order, stopping at the
 * first that fails. parseRiff walks the RIFF chunks through a Source: it keeps INFO texts, turns
 * the smpl chunk into the shared pool of 16-bit words, and copies each pdta sub-chunk's bytes into
 * rawRecords by id. buildObjects turns those bytes into generators, modulators, zones, presets,
 * instruments and samples, checking every index against the list it points into. linkObjects fills
 * the zones' pointer lists, resolves instrument and sample generators and expands each preset zone
 * × instrument zone pair into an SF_Region. A failed read keeps the first error message and leaves
 * the reader otherwise cleared.
 */
#include "voice/model/SoundFontReader.h"

#include "shared/FileUtils.h"
#include "voice/model/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

// Random access to the bank's bytes: a file read piece by piece, or memory.
class SoundFontReader::Source
{
public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Exactly count bytes from offset; false when they cannot be read.
    virtual bool readAt (uint64_t offset, void* destination, size_t count) = 0;
};

namespace
{
class MemorySource final : public SoundFontReader::Source
{
public:
    MemorySource (const uint8_t* b, size_t n) : bytes (b), length (n) {}
    uint64_t size() const override { return length; }
    bool readAt (uint64_t offset, void* destination, size_t count) override
    {
        // Testing offset against length first keeps length - offset from wrapping. Example: length
        // 10, offset 8, count 3 fails because 3 > 2; offset 10, count 0 succeeds and copies
        // nothing.
        if (offset > length || count > length - offset)
            return false;
        if (count > 0)
            std::memcpy (destination, bytes + offset, count);
        return true;
    }

private:
    const uint8_t* bytes;
    size_t length;
};

class FileSource final : public SoundFontReader::Source
{
public:
    // The stream is mutable so that the const size() can still query it.
    explicit FileSource (const juce::File& file) : stream (file) {}
    bool openedOk() { return stream.openedOk(); }
    uint64_t size() const override
    {
        return static_cast<uint64_t> (std::max<juce::int64> (0, stream.getTotalLength()));
    }
    bool readAt (uint64_t offset, void* destination, size_t count) override
    {
        // The same bounds rule as MemorySource, checked against the stream's total length before
        // seeking.
        if (offset > size() || count > size() - offset ||
            !stream.setPosition (static_cast<juce::int64> (offset)))
            return false;
        auto* out = static_cast<char*> (destination);
        while (count > 0)
        {
            // Reads go in pieces of at most 2^24 bytes, so that each count fits the int that the
            // stream's read takes. A short piece fails the whole read.
            const int piece = static_cast<int> (std::min<size_t> (count, size_t (1) << 24));
            if (stream.read (out, piece) != piece)
                return false;
            out += piece;
            count -= size_t (piece);
        }
        return true;
    }

private:
    mutable juce::FileInputStream stream;
};

// Compares exactly four bytes, so id needs no terminator.
bool isId (const uint8_t* bytes, const char* id)
{
    return std::memcmp (bytes, id, 4) == 0;
}

std::string idText (const uint8_t* bytes)
{
    // Keeps all four bytes as they are, including zeros, so error messages show the id exactly as
    // stored.
    return std::string (reinterpret_cast<const char*> (bytes), 4);
}

// The pdta sub-chunks and their record sizes, in file order.
struct RecordKind
{
    const char* id;
    size_t recordSize;
};
// parsePresetData requires every one of these nine ids. Each sub-chunk's size must be a whole
// multiple of its record size.
constexpr RecordKind recordKinds[] = {{"phdr", SF_Preset::recordSize},     {"pbag", SF_Zone::recordSize},
                                      {"pmod", SF_Modulator::recordSize},  {"pgen", SF_Generator::recordSize},
                                      {"inst", SF_Instrument::recordSize}, {"ibag", SF_Zone::recordSize},
                                      {"imod", SF_Modulator::recordSize},  {"igen", SF_Generator::recordSize},
                                      {"shdr", SF_Sample::recordSize}};

constexpr const char* infoTextIds[] = {"isng", "INAM", "ICOP", "ICMT", "IENG", "ISFT", "IPRD", "ICRD"};

// Operators a generator may carry without a remark (41 and 53 are linked).
bool isKnownOperator (int32_t op)
{
    // Any operator outside these ranges is printed by linkGenerator but still accepted and kept.
    return (op >= 0 && op <= 13) || (op >= 15 && op <= 17) || (op >= 21 && op <= 41) ||
           (op >= 43 && op <= 48) || (op >= 50 && op <= 54) || (op >= 56 && op <= 59);
}

std::string recordName (const uint8_t* bytes)
{
    // The name runs to the first zero byte among the record's first 20. With no zero it takes all
    // 20.
    const auto* end = std::find (bytes, bytes + 20, uint8_t (0));
    return std::string (reinterpret_cast<const char*> (bytes), static_cast<size_t> (end - bytes));
}

// Zones of one bag list: each zone's ranges run to the next record's indices;
// the last zone's to its first index + 1 (within the lists). The indices must
// not decrease and must stay within the generator and modulator lists.
bool buildZones (const std::vector<uint8_t>& raw, size_t generatorCount, size_t modulatorCount,
                 std::vector<std::unique_ptr<SF_Zone>>& zones)
{
    // Trailing bytes that do not fill a whole record are ignored. parsePresetData has already
    // rejected such sizes.
    const size_t n = raw.size() / SF_Zone::recordSize;
    for (size_t i = 0; i < n; ++i)
    {
        auto zone = std::make_unique<SF_Zone>();
        const uint8_t* record = raw.data() + i * SF_Zone::recordSize;
        std::copy (record, record + SF_Zone::recordSize, zone->raw.begin());
        zone->firstGenerator = readU16LE (record);
        zone->firstModulator = readU16LE (record + 2);
        // An index equal to the count is allowed; it gives an empty range. This is how a list's
        // terminal bag can point one past the last generator.
        if (zone->firstGenerator > generatorCount || zone->firstModulator > modulatorCount)
            return false;
        // Provisional end for the last zone. Example: a generatorCount of 6 and bag starts 0, 2
        // and 5 give the ranges [0,2), [2,5) and [5,6). A last start of 6 gives an empty [6,6).
        zone->generatorEnd =
            std::min<uint32_t> (zone->firstGenerator + 1, static_cast<uint32_t> (generatorCount));
        zone->modulatorEnd =
            std::min<uint32_t> (zone->firstModulator + 1, static_cast<uint32_t> (modulatorCount));
        if (!zones.empty())
        {
            SF_Zone& previous = *zones.back();
            if (zone->firstGenerator < previous.firstGenerator ||
                zone->firstModulator < previous.firstModulator)
                return false;
            // The previous zone's range is closed at this zone's start, so consecutive zones never
            // overlap.
            previous.generatorEnd = zone->firstGenerator;
            previous.modulatorEnd = zone->firstModulator;
        }
        zones.push_back (std::move (zone));
    }
    return true;
}

template <typename Record>
void buildRecords (const std::vector<uint8_t>& raw, std::vector<std::unique_ptr<Record>>& list)
{
    // Copies only the raw bytes. The callers decode the fields afterwards.
    const size_t n = raw.size() / Record::recordSize;
    for (size_t i = 0; i < n; ++i)
    {
        auto object = std::make_unique<Record>();
        std::copy (raw.data() + i * Record::recordSize, raw.data() + (i + 1) * Record::recordSize,
                   object->raw.begin());
        list.push_back (std::move (object));
    }
}

void readGenerator (SF_Generator& g)
{
    g.op = readU16LE (g.raw.data());
    // The amount is reinterpreted as signed. SF_Generator::index() turns it back into 0..65,535
    // for the index operators.
    g.amount = static_cast<int16_t> (readU16LE (g.raw.data() + 2));
}

void readModulator (SF_Modulator& m)
{
    m.sourceOperator = readU16LE (m.raw.data());
    m.destinationOperator = readU16LE (m.raw.data() + 2);
    m.amount = static_cast<int16_t> (readU16LE (m.raw.data() + 4));
    m.amountSourceOperator = readU16LE (m.raw.data() + 6);
    m.transformOperator = readU16LE (m.raw.data() + 8);
}

// Zone ranges of presets or instruments: each runs to the next record's first
// zone; the last record's range is empty. Indices must not decrease and must
// stay within the zone list.
template <typename Owner> bool setZoneRanges (std::vector<std::unique_ptr<Owner>>& owners, size_t zoneCount)
{
    for (size_t i = 0; i < owners.size(); ++i)
    {
        Owner& owner = *owners[i];
        // Equal to zoneCount is allowed, which gives an empty range at the end of the list.
        if (size_t (owner.firstZone) > zoneCount)
            return false;
        // Each owner starts with an empty range, and the next owner closes it. The last record
        // therefore keeps an empty range. Example: first zones 0, 3 and 7 give [0,3), [3,7) and
        // [7,7).
        owner.zoneEnd = owner.firstZone;
        if (i > 0)
        {
            if (owner.firstZone < owners[i - 1]->firstZone)
                return false;
            owners[i - 1]->zoneEnd = owner.firstZone;
        }
    }
    return true;
}
} // namespace

void printChunkId (const uint8_t* id)
{
    // Prints the id as a little-endian number in hex and then as four characters. It reports
    // chunks, sub-chunks and INFO ids that the parser skips.
    std::printf ("0x%.8x ", readU32LE (id));
    for (int i = 0; i < 4; ++i)
        std::printf ("%c", id[i]);
    std::printf ("\n");
}

SoundFontReader::SoundFontReader() = default;
SoundFontReader::~SoundFontReader() = default;

void SoundFontReader::clear()
{
    // Regions and zones point into the lists; drop them first.
    regionList.clear();
    presetList.clear();
    instrumentList.clear();
    presetZoneList.clear();
    instrumentZoneList.clear();
    presetGeneratorList.clear();
    instrumentGeneratorList.clear();
    presetModulatorList.clear();
    instrumentModulatorList.clear();
    // Samples are shared. A region or caller that still holds one keeps that sample, and the pool
    // it points into, alive past this clear.
    sampleList.clear();
    rawRecords.clear();
    infoTexts.clear();
    pool.reset();
    fileSize = 0;
    version = 0;
    // Resetting these lets the next parse detect duplicate sdta and pdta lists from scratch.
    seenSampleData = false;
    seenPresetData = false;
    error.clear();
}

bool SoundFontReader::fail (const std::string& why)
{
    // Only the first failure's message is kept, since later failures usually follow from it.
    // Returning false lets callers write return fail (...).
    if (error.empty())
        error = why;
    return false;
}

int64_t SoundFontReader::read (const juce::String& path)
{
    const juce::File file = fileForPath (path);
    // A missing path or file gives unreadable rather than malformed, so callers can tell "cannot
    // open" from "damaged".
    if (path.isEmpty() || !file.existsAsFile())
    {
        clear();
        error = "cannot open the file";
        return unreadable;
    }
    FileSource source (file);
    if (!source.openedOk())
    {
        clear();
        error = "cannot open the file";
        return unreadable;
    }
    return readFrom (source);
}

int64_t SoundFontReader::readFromMemory (const uint8_t* bytes, size_t size)
{
    // A null buffer is read as an empty one, which then fails as too short for a RIFF header.
    MemorySource source (bytes, bytes == nullptr ? 0 : size);
    return readFrom (source);
}

int64_t SoundFontReader::readFrom (Source& source)
{
    clear();
    bool ok = false;
    try
    {
        // The order matters: buildObjects needs the raw records and pool from parseRiff, and
        // linkObjects relies on the ranges and counts that buildObjects has checked.
        ok = parseRiff (source) && buildObjects() && linkObjects();
    }
    catch (const std::exception&)
    {
        // Vectors are sized from sizes declared in the file, so a large declared size can throw
        // during allocation. That becomes an ordinary failure, unless an earlier error is already
        // stored.
        ok = fail ("not enough memory for the bank");
    }
    if (!ok)
    {
        // clear() empties error too, so the message is saved across it and restored.
        const std::string why = error;
        clear();
        error = why;
        return malformed;
    }
    // On success the result is the byte size of the whole source, not the RIFF size that the
    // header declares.
    fileSize = static_cast<int64_t> (source.size());
    return fileSize;
}

// --- Chunks -----------------------------------------------------------------------

bool SoundFontReader::parseRiff (Source& source)
{
    const uint64_t size = source.size();
    uint8_t head[12];
    if (size < 12 || !source.readAt (0, head, 12))
        return fail ("too short for a RIFF header");
    if (!isId (head, "RIFF") || !isId (head + 8, "sfbk"))
        return fail ("not a RIFF sfbk file");
    // The declared RIFF size counts from byte 8. It must cover at least the form type and must not
    // run past the end of the source.
    const uint64_t riffEnd = 8 + uint64_t (readU32LE (head + 4));
    if (riffEnd < 12 || riffEnd > size)
        return fail ("the RIFF size passes the end of the file");

    uint64_t pos = 12;
    while (pos < riffEnd)
    {
        uint8_t chunk[8];
        if (riffEnd - pos < 8 || !source.readAt (pos, chunk, 8))
            return fail ("a chunk header is cut off");
        const uint64_t payload = pos + 8;
        const uint64_t chunkSize = readU32LE (chunk + 4);
        // Compared as remaining space so that payload + chunkSize cannot overflow.
        if (chunkSize > riffEnd - payload)
            return fail ("the chunk " + idText (chunk) + " passes the end of the RIFF form");

        if (isId (chunk, "LIST"))
        {
            uint8_t type[4];
            if (chunkSize < 4 || !source.readAt (payload, type, 4))
                return fail ("a LIST chunk without a type");
            // The list's content follows its four-byte type, so its sub-chunks take chunkSize - 4
            // bytes.
            const uint64_t listSize = chunkSize - 4;
            if (isId (type, "INFO"))
            {
                // INFO and pdta are read whole into memory. Sample data is streamed straight into
                // the pool by parseSampleData.
                std::vector<uint8_t> bytes (static_cast<size_t> (listSize));
                if (!source.readAt (payload + 4, bytes.data(), bytes.size()) || !parseInfo (bytes))
                    return fail ("the INFO list is damaged");
            }
            else if (isId (type, "sdta"))
            {
                if (seenSampleData)
                    return fail ("two sdta lists");
                seenSampleData = true;
                if (!parseSampleData (source, payload + 4, listSize))
                    return false;
            }
            else if (isId (type, "pdta"))
            {
                if (seenPresetData)
                    return fail ("two pdta lists");
                seenPresetData = true;
                std::vector<uint8_t> bytes (static_cast<size_t> (listSize));
                if (!source.readAt (payload + 4, bytes.data(), bytes.size()) || !parsePresetData (bytes))
                    return fail ("the pdta list is damaged");
            }
            else
                printChunkId (type);
        }
        else
            printChunkId (chunk);
        // Chunks that are not recognised are printed and skipped by their declared size.
        pos = payload + chunkSize;
    }

    if (!seenSampleData)
        return fail ("no sdta list");
    if (!seenPresetData)
        return fail ("no pdta list");
    return true;
}

bool SoundFontReader::parseInfo (const std::vector<uint8_t>& payload)
{
    ByteReader in (payload.data(), payload.size());
    while (in.remaining() > 0)
    {
        uint8_t id[4];
        uint32_t size = 0;
        // Every sub-chunk must fit in what remains of the list, so a bad size fails here instead
        // of overreading.
        if (!in.read (id, 4) || !in.readU32 (size) || !in.canRead (size))
            return fail ("an INFO sub-chunk is cut off");
        const std::string name = idText (id);
        if (name == "ifil")
        {
            if (size < 4)
                return fail ("the ifil sub-chunk is too short");
            // Only the first four bytes of ifil are taken, as one little-endian number.
            version = readU32LE (in.current());
        }
        else if (name == "irom" || name == "iver")
        {
        }
        else if (std::find (std::begin (infoTextIds), std::end (infoTextIds), name) != std::end (infoTextIds))
            infoTexts[name].assign (in.current(), in.current() + size);
        else
            printChunkId (id);
        in.skip (size);
    }
    return true;
}

bool SoundFontReader::parseSampleData (Source& source, uint64_t offset, uint64_t size)
{
    // The pool is set to an empty vector first, so it is not null once sdta is seen, even when the
    // list is empty or has no smpl chunk.
    pool = std::make_shared<const std::vector<int16_t>>();
    if (size == 0)
        return true;
    uint8_t head[8];
    if (size < 8 || !source.readAt (offset, head, 8))
        return fail ("the sdta list is cut off");
    if (!isId (head, "smpl"))
    {
        // If the first sub-chunk is not smpl, the pool stays empty. Any sample with a nonzero end
        // then fails buildObjects.
        printChunkId (head);
        return true;
    }
    // The pool is the smpl chunk alone (a following sm24 chunk is not sample words).
    const uint64_t smplSize = readU32LE (head + 4);
    if (smplSize > size - 8)
        return fail ("the smpl chunk passes the end of the sdta list");

    // An odd byte count drops its last byte. Example: 1001 bytes give 500 words, and 1000 bytes
    // are read.
    std::vector<int16_t> words (static_cast<size_t> (smplSize / 2));
    if (!source.readAt (offset + 8, words.data(), words.size() * 2))
        return fail ("the sample data cannot be read");
    // The file's words are little-endian. On a big-endian host each word is reread from its own
    // bytes to swap it.
    if constexpr (std::endian::native == std::endian::big)
        for (auto& w : words)
            w = static_cast<int16_t> (readU16LE (reinterpret_cast<const uint8_t*> (&w)));
    pool = std::make_shared<const std::vector<int16_t>> (std::move (words));
    return true;
}

bool SoundFontReader::parsePresetData (const std::vector<uint8_t>& payload)
{
    ByteReader in (payload.data(), payload.size());
    while (in.remaining() > 0)
    {
        uint8_t id[4];
        uint32_t size = 0;
        if (!in.read (id, 4) || !in.readU32 (size) || !in.canRead (size))
            return fail ("a pdta sub-chunk is cut off");
        const std::string name = idText (id);
        const auto kind = std::find_if (std::begin (recordKinds), std::end (recordKinds),
                                        [&] (const RecordKind& k) { return name == k.id; });
        if (kind == std::end (recordKinds))
            printChunkId (id);
        else
        {
            if (size % kind->recordSize != 0)
                return fail ("the " + name + " size is not a whole number of records");
            // A repeated sub-chunk fails instead of replacing the first.
            if (rawRecords.count (name) != 0)
                return fail ("two " + name + " sub-chunks");
            rawRecords[name].assign (in.current(), in.current() + size);
        }
        in.skip (size);
    }
    for (const auto& kind : recordKinds)
        if (rawRecords.count (kind.id) == 0)
            return fail (std::string ("no ") + kind.id + " sub-chunk");
    return true;
}

// --- Objects ----------------------------------------------------------------------

bool SoundFontReader::buildObjects()
{
    // Generators and modulators are built first, because buildZones bounds the bag indices by
    // their counts.
    buildRecords (rawRecords["pgen"], presetGeneratorList);
    buildRecords (rawRecords["igen"], instrumentGeneratorList);
    for (auto& g : presetGeneratorList)
        readGenerator (*g);
    for (auto& g : instrumentGeneratorList)
        readGenerator (*g);
    buildRecords (rawRecords["pmod"], presetModulatorList);
    buildRecords (rawRecords["imod"], instrumentModulatorList);
    for (auto& m : presetModulatorList)
        readModulator (*m);
    for (auto& m : instrumentModulatorList)
        readModulator (*m);

    // Zones come before presets and instruments, because setZoneRanges bounds their first-zone
    // indices by the zone counts.
    if (!buildZones (rawRecords["pbag"], presetGeneratorList.size(), presetModulatorList.size(),
                     presetZoneList))
        return fail ("a preset zone index is out of order or out of range");
    if (!buildZones (rawRecords["ibag"], instrumentGeneratorList.size(), instrumentModulatorList.size(),
                     instrumentZoneList))
        return fail ("an instrument zone index is out of order or out of range");

    buildRecords (rawRecords["phdr"], presetList);
    for (auto& p : presetList)
    {
        p->name = recordName (p->raw.data());
        // Program, bank and first bag index sit at bytes 20, 22 and 24 of each 38-byte header.
        p->program = readU16LE (p->raw.data() + 20);
        p->bank = readU16LE (p->raw.data() + 22);
        p->firstZone = readU16LE (p->raw.data() + 24);
    }
    if (!setZoneRanges (presetList, presetZoneList.size()))
        return fail ("a preset's zone index is out of order or out of range");

    buildRecords (rawRecords["inst"], instrumentList);
    for (auto& i : instrumentList)
    {
        i->name = recordName (i->raw.data());
        i->firstZone = readU16LE (i->raw.data() + 20);
    }
    if (!setZoneRanges (instrumentList, instrumentZoneList.size()))
        return fail ("an instrument's zone index is out of order or out of range");

    // Every sample but the terminal record; each must lie inside the pool.
    const auto& shdr = rawRecords["shdr"];
    const size_t sampleCount = shdr.size() / SF_Sample::recordSize;
    const uint64_t poolSize = pool != nullptr ? pool->size() : 0;
    // The last shdr record is left out, so sample indices run 0..sampleCount - 2. With fewer than
    // two records no sample is built.
    for (size_t i = 0; sampleCount >= 2 && i + 1 < sampleCount; ++i)
    {
        const uint8_t* record = shdr.data() + i * SF_Sample::recordSize;
        const uint32_t start = readU32LE (record + 20);
        const uint32_t end = readU32LE (record + 24);
        // The bounds are checked here because the SF_Sample constructor assumes start <= end <=
        // pool size.
        if (start > end || end > poolSize)
            return fail ("the sample " + recordName (record) + " lies outside the sample data");
        sampleList.push_back (std::make_shared<SF_Sample> (record, pool));
    }
    return true;
}

bool SoundFontReader::linkGenerator (SF_Generator& generator)
{
    if (generator.op == 41)
    {
        // index() reads the amount as unsigned, so a negative amount names a high index and fails.
        // Example: -1 names 65,535.
        if (generator.index() >= instrumentList.size())
            return fail ("an instrument generator names instrument " + std::to_string (generator.index()) +
                         " of " + std::to_string (instrumentList.size()));
        generator.instrument = instrumentList[generator.index()].get();
    }
    else if (generator.op == 53)
    {
        if (generator.index() >= sampleList.size())
            return fail ("a sampleID generator names sample " + std::to_string (generator.index()) + " of " +
                         std::to_string (sampleList.size()));
        // The generator shares the sample, so regions built from it keep the sample alive.
        generator.sample = sampleList[generator.index()];
    }
    else if (!isKnownOperator (generator.op))
        std::printf ("gen:%d %d\n", generator.op, generator.amount);
    return true;
}

bool SoundFontReader::linkObjects()
{
    // The zone ranges were checked against the zone list in buildObjects, so these indices are in
    // range.
    for (auto& p : presetList)
        for (int32_t z = p->firstZone; z < p->zoneEnd; ++z)
            p->zones.push_back (presetZoneList[size_t (z)].get());
    for (auto& i : instrumentList)
        for (int32_t z = i->firstZone; z < i->zoneEnd; ++z)
            i->zones.push_back (instrumentZoneList[size_t (z)].get());

    const auto attach = [] (std::vector<std::unique_ptr<SF_Zone>>& zones,
                            std::vector<std::unique_ptr<SF_Generator>>& generators,
                            std::vector<std::unique_ptr<SF_Modulator>>& modulators)
    {
        for (auto& zone : zones)
        {
            // buildZones kept every end within the list sizes, so this indexing stays in bounds.
            for (uint32_t m = zone->firstModulator; m < zone->modulatorEnd; ++m)
                zone->modulators.push_back (modulators[m].get());
            for (uint32_t g = zone->firstGenerator; g < zone->generatorEnd; ++g)
                zone->generators.push_back (generators[g].get());
        }
    };
    attach (presetZoneList, presetGeneratorList, presetModulatorList);
    attach (instrumentZoneList, instrumentGeneratorList, instrumentModulatorList);

    // Every generator is linked before any region is built, because regions read the instrument
    // and sample pointers.
    for (auto& g : presetGeneratorList)
        if (!linkGenerator (*g))
            return false;
    for (auto& g : instrumentGeneratorList)
        if (!linkGenerator (*g))
            return false;

    for (auto& p : presetList)
        p->hasGlobalZone = std::any_of (p->zones.begin(), p->zones.end(),
                                        [] (const SF_Zone* z) { return z->lastOperator() != 41; });
    for (auto& i : instrumentList)
        i->hasGlobalZone = std::any_of (i->zones.begin(), i->zones.end(),
                                        [] (const SF_Zone* z) { return z->lastOperator() != 53; });

    const uint64_t poolSize = pool != nullptr ? pool->size() : 0;
    for (auto& p : presetList)
    {
        const SF_Zone* presetGlobal = p->hasGlobalZone ? p->zones.front() : nullptr;
        for (const SF_Zone* zone : p->zones)
        {
            // A zone that links no instrument gives no regions.
            if (zone == presetGlobal || zone->lastOperator() != 41)
                continue;
            // The last operator is 41 here, and linkGenerator either set this pointer or failed,
            // so it is not null.
            const SF_Instrument* instrument = zone->generators.back()->instrument;
            // hasGlobalZone is true only when some zone exists, so front() is only reached on a
            // non-empty list.
            const SF_Zone* instrumentGlobal = instrument->hasGlobalZone ? instrument->zones.front() : nullptr;
            for (const SF_Zone* instrumentZone : instrument->zones)
            {
                if (instrumentZone == instrumentGlobal)
                    continue;
                auto region = std::make_unique<SF_Region> (p.get(), presetGlobal, zone, instrument,
                                                           instrumentGlobal, instrumentZone, poolSize);
                // One region with sample positions outside the pool fails the whole bank, and no
                // regions are kept.
                if (!region->hasValidPositions())
                    return fail ("a zone of preset " + p->name + ", instrument " + instrument->name +
                                 " lies outside the sample data");
                regionList.push_back (std::move (region));
            }
        }
    }
    return true;
}

// --- Queries ----------------------------------------------------------------------

std::set<int> SoundFontReader::banksForProgram (int program) const
{
    std::set<int> banks;
    // The last preset record is skipped; its zone range is always empty. The result is ordered and
    // free of duplicates.
    for (size_t i = 0; i + 1 < presetList.size(); ++i)
        if (presetList[i]->program == program)
            banks.insert (presetList[i]->bank);
    return banks;
}

std::vector<const SF_Region*> SoundFontReader::regionsFor (int program, int bank) const
{
    std::vector<const SF_Region*> found;
    // Linear scan in region build order. The pointers stay valid until the next read or clear.
    for (const auto& region : regionList)
        if (region->preset->program == program && region->preset->bank == bank)
            found.push_back (region.get());
    return found;
}

std::vector<uint8_t> SoundFontReader::getInfoText (const std::string& id) const
{
    const auto it = infoTexts.find (id);
    // Returns a copy; an absent id gives an empty vector.
    return it == infoTexts.end() ? std::vector<uint8_t>() : it->second;
}

const std::vector<uint8_t>& SoundFontReader::getRawRecords (const std::string& id) const
{
    // An absent id returns a reference to this shared empty vector. Any other reference stays
    // valid only until the next read or clear.
    static const std::vector<uint8_t> none;
    const auto it = rawRecords.find (id);
    return it == rawRecords.end() ? none : it->second;
}
