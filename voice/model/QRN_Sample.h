#pragma once
// One sample of the instrument and sound-bank formats, always held through a
// shared reference. Identical samples (equal fingerprints and equal bytes)
// are stored once.
#include <cstdint>
#include <string>
#include <vector>

class QRN_Sample
{
public:
    int32_t dataOffset = 0; // byte offset in a bank's sample data; 0 for a WAV sample
    int32_t dataEnd =
        0; // dataOffset + length rounded up to 32 in a laid-out bank; the length for a WAV sample
    std::vector<uint8_t> data; // one channel of little-endian 16-bit or 8-bit PCM
    int32_t sampleRate = 0;
    int16_t bitsPerSample = 0;

    // Lower-case hexadecimal MD5 of `data`, computed on first request and kept
    // (not recomputed when `data` changes later); empty for a sample without data.
    std::string fingerprint();

    std::string getName() const { return name; }
    void setName (const std::string& newName) { name = newName; }

    // Equal fingerprints and equal bytes.
    bool isIdenticalTo (QRN_Sample& other);

private:
    std::string cachedFingerprint;
    std::string name;
};
