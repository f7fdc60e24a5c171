#pragma once
// Takes a RIFF/WAVE file that is already in memory apart: the format fields,
// the "data" payload as stored, the two channels of a stereo file, and the
// root key and first loop of a "smpl" chunk. Decodes nothing and accepts any
// format tag, width and channel count; the callers decide what they take.
#include <cstdint>
#include <vector>

class QRN_WaveDecoder
{
public:
    // The buffer is only read during construction; the object keeps copies.
    QRN_WaveDecoder (const uint8_t* bytes, uint32_t length);

    bool isValid() const { return valid; }
    uint16_t getFormatTag() const { return formatTag; }
    int16_t getChannels() const { return channels; }
    uint32_t getSampleRate() const { return sampleRate; }
    int16_t getBitsPerSample() const { return bitsPerSample; }

    const std::vector<uint8_t>& getData() const { return data; }
    // Two-channel files only, and only when a sample is at least one byte
    // wide: below 8 bits per sample both stay empty.
    const std::vector<uint8_t>& getLeft() const { return left; }
    const std::vector<uint8_t>& getRight() const { return right; }

    uint8_t rootKey = 60;   // 60 until a "smpl" chunk gives one
    bool hasLoop = false;   // a "smpl" chunk gave both ends of its first loop
    uint32_t loopStart = 0; // frames, as stored
    uint32_t loopEnd = 0;   // frames, the chunk's inclusive end

private:
    bool parse (const uint8_t* bytes, uint32_t length);
    void reset();
    void readSamplerChunk (const uint8_t* payload, uint64_t size);
    void splitChannels();

    // The RIFF header and the first 24 bytes of the "fmt " chunk, as read.
    uint32_t riffSize = 0;
    uint32_t formatChunkSize = 0;
    uint16_t formatTag = 0;
    int16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    int16_t blockAlign = 0;
    int16_t bitsPerSample = 0;

    std::vector<uint8_t> data;
    std::vector<uint8_t> left;
    std::vector<uint8_t> right;
    bool valid = false;
};
