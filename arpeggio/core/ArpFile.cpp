#include "arpeggio/core/ArpFile.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t headerSize = 8; // a tag and a 32-bit length
constexpr size_t entrySize = 8;

void appendTag (std::vector<uint8_t>& out, const char* tag, size_t length)
{
    out.insert (out.end(), tag, tag + 4);
    uint8_t field[4];
    writeU32LE (field, static_cast<uint32_t> (length));
    out.insert (out.end(), field, field + 4);
}

template <typename Entry>
void appendEntries (std::vector<uint8_t>& out, const Entry* entries, int count)
{
    const auto* bytes = reinterpret_cast<const uint8_t*> (entries);
    out.insert (out.end(), bytes, bytes + size_t (count) * sizeof (Entry));
}

// Events that the file keeps: the leading ones that start within the phrase.
int writtenPhraseEvents (const ArpData& data)
{
    const int limit = data.parameters.phraseEventCount();
    int count = 0;
    while (count < limit && data.phrase[size_t (count)].position.get() < data.parameters.stepCount)
        ++count;
    return count;
}
} // namespace

std::unique_ptr<ArpData> readArpFile (const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < 4)
        return nullptr;
    if (std::memcmp (bytes, "MARP", 4) == 0)
        return readChunkedArpFile (bytes, size);
    return readLegacyArpFile (bytes, size);
}

std::unique_ptr<ArpData> readChunkedArpFile (const uint8_t* bytes, size_t size)
{
    auto data = std::make_unique<ArpData>();
    auto& parameters = data->parameters;
    // The length in the file header is not checked; the chunks are walked
    // while a whole chunk header and more lie ahead.
    size_t offset = headerSize;
    while (offset + headerSize < size)
    {
        const uint8_t* tag = bytes + offset;
        const auto length = static_cast<int32_t> (readU32LE (bytes + offset + 4));
        if (length < 0 || size_t (length) > size - offset - headerSize)
            break;
        const uint8_t* body = tag + headerSize;
        const int held = length / int (entrySize);

        if (std::memcmp (tag, "GLOB", 4) == 0)
        {
            // A short block leaves its missing bytes at 0, not at their defaults.
            std::memset (parameters.bytes(), 0, ArpParameters::byteSize);
            std::memcpy (parameters.bytes(), body, std::min<size_t> (size_t (length), ArpParameters::byteSize));
        }
        else if (std::memcmp (tag, "STEP", 4) == 0)
        {
            // The count comes from the block read before, never past the chunk.
            const int count = std::min ({ parameters.usedStepCount(), ArpData::tableSize, held });
            std::memcpy (data->steps.data(), body, size_t (count) * entrySize);
        }
        else if (std::memcmp (tag, "PHAS", 4) == 0)
        {
            const int events = std::min (parameters.phraseEventCount(), held);
            std::memcpy (data->phrase.data(), body, size_t (events) * entrySize);
            // The slot after the events closes the phrase and holds its length.
            if (events < held)
                parameters.stepCount = static_cast<int8_t> (body[size_t (events) * entrySize]);
            parameters.phraseSlots = static_cast<uint8_t> (events + 1);
        }
        offset += headerSize + size_t (length);
    }
    data->rebuildPhraseIndex();
    return data;
}

std::unique_ptr<ArpData> readLegacyArpFile (const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < 2)
        return nullptr;
    const auto count = static_cast<int16_t> (readU16LE (bytes));
    if (count < 0 || size != size_t (count) * entrySize + 2)
        return nullptr;
    auto data = std::make_unique<ArpData>();
    data->parameters.type = arpStep;
    data->parameters.length = static_cast<uint8_t> (count);
    data->parameters.stepCount = static_cast<int8_t> (count & 0xFF);
    std::memcpy (data->steps.data(), bytes + 2, size_t (std::min<int> (count, ArpData::tableSize)) * entrySize);
    return data;
}

std::vector<uint8_t> writeArpFile (const ArpData& data)
{
    const auto& parameters = data.parameters;
    const bool step = parameters.type == arpStep;
    const bool phrase = parameters.type == arpPhrase;
    const int steps = step ? std::min (parameters.usedStepCount(), ArpData::tableSize) : 0;
    const int events = phrase ? writtenPhraseEvents (data) : 0;
    const int slots = events + 1;

    size_t size = 2 * headerSize + ArpParameters::byteSize;
    if (step)
        size += headerSize + size_t (steps) * entrySize;
    else if (phrase)
        size += headerSize + size_t (slots) * entrySize;

    std::vector<uint8_t> out;
    out.reserve (size);
    appendTag (out, "MARP", size - headerSize);
    appendTag (out, "GLOB", ArpParameters::byteSize);
    ArpParameters written = parameters;
    if (phrase)
        written.phraseSlots = static_cast<uint8_t> (slots);
    out.insert (out.end(), written.bytes(), written.bytes() + ArpParameters::byteSize);

    if (step)
    {
        appendTag (out, "STEP", size_t (steps) * entrySize);
        appendEntries (out, data.steps.data(), steps);
    }
    else if (phrase)
    {
        appendTag (out, "PHAS", size_t (slots) * entrySize);
        appendEntries (out, data.phrase.data(), events);
        ArpPhraseEvent closing{};
        closing.position.set (static_cast<uint8_t> (parameters.stepCount));
        appendEntries (out, &closing, 1);
    }
    return out;
}
