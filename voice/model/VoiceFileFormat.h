#pragma once
// Constants of the voice and kit files (".voi", ".vpi", ".kit", ".kpt") and
// the scrambling of the variant kinds' sample sections.
//
// Every byte from the sample-section offset to the end of a ".vpi" or ".kpt"
// is scrambled; the bytes before the offset are left as they are and serve as
// the key: for position i,
//   a = bytes[((start - 1) x T31[i mod 31]) div 255]
//   b = bytes[((start - 1) x T11[i mod 11]) div 255]
//   scrambled = (plain + a) x S17[i mod 17] + b        (bytes, modulo 256)
// with 32-bit unsigned arithmetic for the two key positions. Both key
// positions are below start, so unscrambling, plain = (scrambled - b) x
// S17[i mod 17] - a, is the exact inverse. The three tables are part of the
// file format: files written with other values read back as noise.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VoiceFileFormat
{
constexpr size_t headerSize = 32;
constexpr size_t sectionOffsetAt = 32;
constexpr size_t commonAt = 36;
constexpr size_t bodyAt = 102; // 32 + 4 + 66
constexpr size_t kindFlagAt = 24;

constexpr char voiMagic[] = "VOI ";
constexpr char vpiMagic[] = "VPI ";
constexpr char kitMagic[] = "DST ";
constexpr char kptMagic[] = "DPT ";
constexpr char version[] = "V01"; // followed by a zero byte

constexpr size_t sampleEntrySize = 16; // offset, length, rate, kind

constexpr std::array<uint8_t, 31> scrambleT31 = {110, 33,  160, 212, 78,  157, 65,  143, 22, 101, 106,
                                                 118, 164, 216, 186, 29,  165, 140, 175, 219, 17, 184,
                                                 7,   197, 68,  28,  224, 85,  253, 135, 187};
constexpr std::array<uint8_t, 11> scrambleT11 = {136, 202, 162, 96, 3, 206, 168, 179, 176, 50, 11};
constexpr std::array<int8_t, 17> scrambleS17 = {-1, -1, 1, -1, 1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1};
} // namespace VoiceFileFormat

// The transform of one file, prepared from its key bytes: the same for every
// piece of the section, so a section can be scrambled piece by piece.
class VoiceDataScrambler
{
public:
    // key: the file's first `start` bytes (start >= 1).
    VoiceDataScrambler (const uint8_t* key, size_t start);

    // `count` bytes that lie at file position `position` (>= start).
    void scramble (uint8_t* data, size_t count, size_t position) const;
    void unscramble (uint8_t* data, size_t count, size_t position) const;

private:
    // One position's transform: scrambled = (plain ^ mask) + add.
    static constexpr size_t period = 31 * 11 * 17;
    std::array<uint8_t, period> mask{};
    std::array<uint8_t, period> add{};
};

// In place, from start to the end of the bytes; nothing when start is 0 or
// not below the size.
void scrambleVoiceData (uint8_t* bytes, size_t size, size_t start);
void unscrambleVoiceData (uint8_t* bytes, size_t size, size_t start);
inline void scrambleVoiceData (std::vector<uint8_t>& bytes, size_t start)
{
    scrambleVoiceData (bytes.data(), bytes.size(), start);
}
inline void unscrambleVoiceData (std::vector<uint8_t>& bytes, size_t start)
{
    unscrambleVoiceData (bytes.data(), bytes.size(), start);
}
