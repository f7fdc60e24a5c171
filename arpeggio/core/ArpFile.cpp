#include "arpeggio/core/ArpFile.h"

#include <algorithm>
#include <climits>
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

namespace
{
ArpFileProblem findLegacyProblem (const uint8_t* bytes, size_t size)
{
    // The older form has no tag: only a count that matches the size, and
    // fits the step count, tells it from any other file.
    const auto count = static_cast<int16_t> (readU16LE (bytes));
    if (count < 1 || count > INT8_MAX || size != size_t (count) * entrySize + 2)
        return ArpFileProblem::damaged;
    return ArpFileProblem::none;
}

ArpFileProblem findChunkedProblem (const uint8_t* bytes, size_t size)
{
    // The header's length is not needed to read the file; when it says more
    // than there is, the file was cut.
    const bool cut = size < headerSize || uint64_t (readU32LE (bytes + 4)) + headerSize > size;
    const auto fault = cut ? ArpFileProblem::cutShort : ArpFileProblem::damaged;
    if (size < headerSize)
        return fault;

    // Every chunk whole, up to the last byte; the tables that count are the
    // ones after the last parameter block, as the reader takes them.
    ArpParameters parameters {};
    bool haveParameters = false;
    int stepsHeld = -1, slotsHeld = -1;
    for (size_t offset = headerSize; offset < size;)
    {
        if (size - offset < headerSize)
            return fault;
        const uint32_t length = readU32LE (bytes + offset + 4);
        if (length > size - offset - headerSize)
            return fault;
        const uint8_t* tag = bytes + offset;
        const uint8_t* body = tag + headerSize;
        if (std::memcmp (tag, "GLOB", 4) == 0)
        {
            std::memset (parameters.bytes(), 0, ArpParameters::byteSize);
            std::memcpy (parameters.bytes(), body, std::min<size_t> (length, ArpParameters::byteSize));
            haveParameters = true;
            stepsHeld = slotsHeld = -1;
        }
        else if (std::memcmp (tag, "STEP", 4) == 0 && haveParameters)
            stepsHeld = int (length / entrySize);
        else if (std::memcmp (tag, "PHAS", 4) == 0 && haveParameters)
            slotsHeld = int (length / entrySize);
        offset += headerSize + length;
    }

    if (! haveParameters)
        return fault;
    if (parameters.type < arpUp || parameters.type > arpPhrase)
        return ArpFileProblem::damaged;
    if (parameters.type == arpStep && stepsHeld < std::min (parameters.usedStepCount(), ArpData::tableSize))
        return fault;
    if (parameters.type == arpPhrase)
    {
        // The events and the slot that closes them.
        const int slots = parameters.phraseSlots;
        if (slots < 1 || slots - 1 > ArpData::tableSize)
            return ArpFileProblem::damaged;
        if (slotsHeld < slots)
            return fault;
    }
    return ArpFileProblem::none;
}
} // namespace

ArpFileProblem findArpFileProblem (const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < 4)
        return ArpFileProblem::cutShort;
    if (std::memcmp (bytes, "MARP", 4) == 0)
        return findChunkedProblem (bytes, size);
    return findLegacyProblem (bytes, size);
}

std::unique_ptr<ArpData> readWholeArpFile (const uint8_t* bytes, size_t size, ArpFileProblem& problem)
{
    problem = findArpFileProblem (bytes, size);
    if (problem != ArpFileProblem::none)
        return nullptr;
    return readArpFile (bytes, size);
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
