/*
 * Builds SoundFont 2 files in memory for reader tests, from a Bank of samples, instruments and
 * presets. build() writes the sample words into one pool and gives each sample a 46-word zero
 * tail, at the positions sampleStarts() gives. It then writes the header, bag, modulator and
 * generator tables, where each bag points into the generator and modulator tables by running
 * counts. Each table ends with the terminal record the format needs. findId, set16, set32 and
 * get32 then let a test find and change fields in the finished bytes.
 */
#pragma once
// Builds small SoundFont 2 banks in memory from tables of samples,
// instruments and presets, with the terminal records a bank needs.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace sffix
{
using Bytes = std::vector<uint8_t>;

// Generator numbers as the SoundFont 2 standard defines them, used as Gen::op.
enum Op : uint16_t
{
    startAddrsOffset = 0,
    endAddrsOffset = 1,
    startloopAddrsOffset = 2,
    endloopAddrsOffset = 3,
    startAddrsCoarseOffset = 4,
    chorusEffectsSend = 15,
    reverbEffectsSend = 16,
    pan = 17,
    instrument = 41,
    keyRange = 43,
    velRange = 44,
    initialAttenuation = 48,
    coarseTune = 51,
    fineTune = 52,
    sampleID = 53,
    sampleModes = 54,
    exclusiveClass = 57,
    overridingRootKey = 58,
};

// One generator record: written as the op and then the amount, each as a little-endian 16-bit
// word.
struct Gen
{
    uint16_t op;
    int16_t amount;
};

// Packs a range into one amount, low byte first: range (keyRange, 38, 40) gives 38 | 40 << 8 =
// 10278, and put16 writes the bytes 38 and 40.
inline Gen range (Op op, uint8_t low, uint8_t high)
{
    return {op, static_cast<int16_t> (low | (high << 8))};
}

// A preset or instrument zone; a zone with no sampleID or instrument generator is the kind the
// tests treat as a global zone.
struct Zone
{
    std::vector<Gen> generators;
    // Each counts as one 10-byte modulator record and one step of the bag's modulator index.
    int modulators = 0; // zero-filled modulator records
};

// One shdr record plus its words; aggregate order is name, words, loopStart, loopEnd, rate,
// rootPitch, link, type.
struct Sample
{
    std::string name;
    std::vector<int16_t> words;
    uint32_t loopStart = 0; // relative to the sample's first word
    uint32_t loopEnd = 0;
    uint32_t rate = 44100;
    uint8_t rootPitch = 60;
    uint16_t link = 0;
    uint16_t type = 1; // mono
    // Absolute positions written instead of the computed ones.
    std::optional<uint32_t> startOverride{}, endOverride{};
};

struct Instrument
{
    std::string name;
    std::vector<Zone> zones;
};

struct Preset
{
    std::string name;
    uint16_t program = 0;
    uint16_t bank = 0;
    std::vector<Zone> zones;
};

struct Bank
{
    std::vector<Sample> samples;
    std::vector<Instrument> instruments;
    std::vector<Preset> presets;
    bool sm24 = false; // an sm24 chunk after smpl
};

// Little-endian; bits above 16 are dropped.
inline void put16 (Bytes& b, uint32_t v)
{
    b.push_back (uint8_t (v));
    b.push_back (uint8_t (v >> 8));
}

inline void put32 (Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back (uint8_t (v >> (8 * i)));
}

// A fixed 20-byte name field: longer names are cut, shorter ones zero-padded, so a 20-character
// name has no terminating zero.
inline void putName (Bytes& b, const std::string& name)
{
    uint8_t field[20] = {};
    std::memcpy (field, name.data(), std::min<size_t> (name.size(), 20));
    b.insert (b.end(), field, field + 20);
}

// RIFF chunk: four-byte id, 32-bit little-endian payload size, payload; no pad byte is added after
// an odd-sized payload.
inline Bytes chunk (const char* id, const Bytes& payload)
{
    Bytes b (id, id + 4);
    put32 (b, uint32_t (payload.size()));
    b.insert (b.end(), payload.begin(), payload.end());
    return b;
}

// A LIST chunk whose payload is the four-byte type followed by the given chunks in order.
inline Bytes list (const char* type, const std::vector<Bytes>& chunks)
{
    Bytes payload (type, type + 4);
    for (const auto& c : chunks)
        payload.insert (payload.end(), c.begin(), c.end());
    return chunk ("LIST", payload);
}

// First sample word of each sample in the pool: every sample is followed by 46 zero words.
inline std::vector<uint32_t> sampleStarts (const Bank& bank)
{
    std::vector<uint32_t> starts;
    uint32_t pos = 0;
    for (const auto& s : bank.samples)
    {
        starts.push_back (pos);
        pos += uint32_t (s.words.size()) + 46;
    }
    return starts;
}

inline Bytes build (const Bank& bank)
{
    // ifil holds the 16-bit words 2 and 1, and INAM's payload is what the tests expect back from
    // getInfoText.
    Bytes info =
        list ("INFO", {chunk ("ifil", {2, 0, 1, 0}), chunk ("isng", {'E', 'M', 'U', '8', '0', '0', '0', 0}),
                       chunk ("INAM", {'T', 'e', 's', 't', 0, 0})});

    Bytes smpl;
    const auto starts = sampleStarts (bank);
    for (const auto& s : bank.samples)
    {
        for (int16_t w : s.words)
            put16 (smpl, uint16_t (w));
        // This tail keeps the pool positions equal to what sampleStarts() returned.
        smpl.insert (smpl.end(), 46 * 2, 0);
    }
    std::vector<Bytes> sdtaChunks = {chunk ("smpl", smpl)};
    if (bank.sm24)
        sdtaChunks.push_back (chunk ("sm24", Bytes (smpl.size() / 2, 0x55)));
    Bytes sdta = list ("sdta", sdtaChunks);

    Bytes phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
    // Writes one bag record per zone holding the current generator and modulator indices, then
    // that zone's records. The counters are passed by reference so they run on across all presets
    // (or all instruments), making each bag index the first record of its zone.
    const auto addZones = [] (const std::vector<Zone>& zones, Bytes& bag, Bytes& mod, Bytes& gen,
                              uint32_t& genCount, uint32_t& modCount)
    {
        for (const auto& z : zones)
        {
            put16 (bag, genCount);
            put16 (bag, modCount);
            for (const auto& g : z.generators)
            {
                put16 (gen, g.op);
                put16 (gen, uint16_t (g.amount));
            }
            for (int m = 0; m < z.modulators; ++m)
                mod.insert (mod.end(), 10, 0);
            genCount += uint32_t (z.generators.size());
            modCount += uint32_t (z.modulators);
        }
    };

    uint32_t bagCount = 0, genCount = 0, modCount = 0;
    // Each preset header is 38 bytes: name, program, bank, first bag index, then three zero 32-bit
    // fields.
    for (const auto& p : bank.presets)
    {
        putName (phdr, p.name);
        put16 (phdr, p.program);
        put16 (phdr, p.bank);
        put16 (phdr, bagCount);
        put32 (phdr, 0);
        put32 (phdr, 0);
        put32 (phdr, 0);
        addZones (p.zones, pbag, pmod, pgen, genCount, modCount);
        bagCount += uint32_t (p.zones.size());
    }
    // Terminal preset: zero program and bank, and a bag index equal to the total zone count so the
    // last preset's zone range closes; the terminal bag, modulator and generator records follow.
    putName (phdr, "EOP");
    phdr.insert (phdr.end(), {0, 0, 0, 0});
    put16 (phdr, bagCount);
    phdr.insert (phdr.end(), 12, 0);
    put16 (pbag, genCount);
    put16 (pbag, modCount);
    pmod.insert (pmod.end(), 10, 0);
    pgen.insert (pgen.end(), 4, 0);

    // Instrument indices start again from zero, since the instrument tables are separate from the
    // preset ones.
    bagCount = genCount = modCount = 0;
    for (const auto& i : bank.instruments)
    {
        // Each instrument header is 22 bytes: name and first bag index.
        putName (inst, i.name);
        put16 (inst, bagCount);
        addZones (i.zones, ibag, imod, igen, genCount, modCount);
        bagCount += uint32_t (i.zones.size());
    }
    putName (inst, "EOI");
    put16 (inst, bagCount);
    put16 (ibag, genCount);
    put16 (ibag, modCount);
    imod.insert (imod.end(), 10, 0);
    igen.insert (igen.end(), 4, 0);

    // Each sample header is 46 bytes: name, start, end, loop start, loop end, rate, root pitch, a
    // zero correction byte, link and type.
    for (size_t k = 0; k < bank.samples.size(); ++k)
    {
        const auto& s = bank.samples[k];
        putName (shdr, s.name);
        // An override replaces only start or end; loop positions are still taken from the computed
        // start.
        put32 (shdr, s.startOverride.value_or (starts[k]));
        put32 (shdr, s.endOverride.value_or (starts[k] + uint32_t (s.words.size())));
        put32 (shdr, starts[k] + s.loopStart);
        put32 (shdr, starts[k] + s.loopEnd);
        put32 (shdr, s.rate);
        shdr.push_back (s.rootPitch);
        shdr.push_back (0);
        put16 (shdr, s.link);
        put16 (shdr, s.type);
    }
    putName (shdr, "EOS");
    // Terminal sample header: the name followed by 26 zero bytes, the same 46-byte size.
    shdr.insert (shdr.end(), 26, 0);

    Bytes pdta = list ("pdta", {chunk ("phdr", phdr), chunk ("pbag", pbag), chunk ("pmod", pmod),
                                chunk ("pgen", pgen), chunk ("inst", inst), chunk ("ibag", ibag),
                                chunk ("imod", imod), chunk ("igen", igen), chunk ("shdr", shdr)});

    // The RIFF size is zero here and patched once all parts are in.
    Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 's', 'f', 'b', 'k'};
    for (const Bytes* part : {&info, &sdta, &pdta})
        file.insert (file.end(), part->begin(), part->end());
    // The size counts everything after the id and size field, hence the 8.
    const uint32_t riffSize = uint32_t (file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + size_t (i)] = uint8_t (riffSize >> (8 * i));
    return file;
}

// Offset of the first occurrence of a four-character id (its first byte), or npos.
inline size_t findId (const Bytes& file, const char* id, size_t from = 0)
{
    for (size_t i = from; i + 4 <= file.size(); ++i)
        if (std::memcmp (file.data() + i, id, 4) == 0)
            return i;
    return std::string::npos;
}

// Overwrites in place with no bounds check; the position must already hold two bytes.
inline void set16 (Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t (v);
    b[at + 1] = uint8_t (v >> 8);
}

inline void set32 (Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t (i)] = uint8_t (v >> (8 * i));
}

// Little-endian read of four bytes at the given offset, matching put32.
inline uint32_t get32 (const Bytes& b, size_t at)
{
    return uint32_t (b[at]) | uint32_t (b[at + 1]) << 8 | uint32_t (b[at + 2]) << 16 |
           uint32_t (b[at + 3]) << 24;
}
} // namespace sffix
