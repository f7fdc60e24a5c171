#pragma once
// One sample of the instrument and sound-bank formats, always held through a
// shared reference. Identical samples (equal fingerprints and equal bytes)
// are stored once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QRN_Sample
{
public:
    int32_t dataOffset = 0; // byte offset in a bank's sample data; 0 for a WAV sample
    int32_t dataEnd =
        0; // dataOffset + length rounded up to 32 in a laid-out bank; the length for a WAV sample
    // One channel of little-endian 16-bit or 8-bit PCM; empty while the
    // sample borrows its bytes. Readers that may meet a borrowed sample (the
    // sound bank's layout and writers) go through bytes() and size().
    std::vector<uint8_t> data;
    int32_t sampleRate = 0;
    int16_t bitsPerSample = 0;

    // The sample's bytes: `data`, or the range that it borrows.
    const uint8_t* bytes() const { return borrowedBlock != nullptr ? borrowed : data.data(); }
    size_t size() const { return borrowedBlock != nullptr ? borrowedLength : data.size(); }
    bool empty() const { return size() == 0; }
    bool isBorrowed() const { return borrowedBlock != nullptr; }

    // Takes `length` bytes at `start`, inside `block`, as its bytes without a
    // copy, keeping the block alive; `data` is emptied. Whoever lends the
    // block never changes those bytes again (an export's sample pool).
    void borrow (std::shared_ptr<const uint8_t[]> block, const uint8_t* start, size_t length);
    // Cuts or extends the bytes to `length`, new bytes zero. A borrowed sample
    // that only gets shorter stays borrowed; one that grows takes a copy.
    void resizeBytes (size_t length);

    // Lower-case hexadecimal MD5 of the bytes, computed on first request and kept
    // (not recomputed when `data` changes later); empty for a sample without data.
    std::string fingerprint();

    std::string getName() const { return name; }
    void setName (const std::string& newName) { name = newName; }

    // Equal fingerprints and equal bytes.
    bool isIdenticalTo (QRN_Sample& other);

private:
    std::string cachedFingerprint;
    std::string name;
    std::shared_ptr<const uint8_t[]> borrowedBlock;
    const uint8_t* borrowed = nullptr;
    size_t borrowedLength = 0;
};
