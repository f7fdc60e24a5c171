/*
 * Keeps the open voice's sample bytes in one growing pool, plus the parameter image the preview
 * engine plays, with imageChanged telling the engine to reload. addSample and addSampleNamed first
 * look for an identical stored sample through findStored, which hashes outside the lock only when
 * a match depends on an MD5 name, and otherwise storeSample appends the bytes at an aligned
 * offset. addWaveFile and loadSamplesFromBytes parse their input and feed each sample through
 * addSampleNamed. The pool grows by moving into larger storage, and moving, clearing or handing
 * over the pool raises imageChanged so the engine reloads before it reads.
 */
#include "voice/model/VoiceBuffer.h"

#include "platform/LargeBlock.h"
#include "voice/model/ByteOrder.h"
#include "voice/model/Md5.h"
#include "voice/model/QRN_WaveDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
constexpr size_t silentTailBytes = 12; // six silent 16-bit frames after every WAV sample
} // namespace

// An alignment of 0 is taken as 1, so the rounding in storeSample never divides by zero.
VoiceBuffer::VoiceBuffer (uint32_t sampleAlignment) : alignment (sampleAlignment == 0 ? 1 : sampleAlignment)
{
    // A new buffer counts as changed; handing over the empty image keeps that.
    clearSamples();
    clearImage();
}

// Rate, kind and length are checked first, then the bytes; how names are compared depends on
// whether each side has a given name or is named by its digest.
int VoiceBuffer::findSampleLocked (const std::string* name, const std::string* digest, const uint8_t* bytes,
                                   size_t length, uint32_t rate, uint32_t kind, bool& needDigest) const
{
    needDigest = false;
    const bool queryIsDigest = name == nullptr;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const SampleInfoUse& s = *samples[i];
        if (s.sampleRate != rate || s.kind != kind || s.byteLength != length)
            continue;
        const auto sameBytes = [&] {
            // A zero-length sample matches without memcmp, so an unallocated pool is never read.
            return length == 0 || std::memcmp (poolStorage.get() + s.poolOffset, bytes, length) == 0;
        };
        if (s.nameIsDigest == queryIsDigest)
        {
            // Two digests of equal bytes are equal; two given names are compared.
            if ((queryIsDigest || s.sampleName == *name) && sameBytes())
                return static_cast<int> (i);
            continue;
        }
        // One side is named by its digest, the other by a given name.
        const std::string& given = queryIsDigest ? s.sampleName : *name;
        // The stored digest is already computed, so it is compared to the given name directly.
        if (s.nameIsDigest && ! s.sampleName.empty())
        {
            if (s.sampleName == given && sameBytes())
                return static_cast<int> (i);
            continue;
        }
        // Here either the query or the uncomputed stored name is the MD5. Once the bytes are
        // equal, the digest of the query's bytes is the digest of both, and it decides against the
        // given name.
        if (! sameBytes())
            continue;
        if (digest == nullptr)
        {
            needDigest = true; // asked again with the digest, so the first match still wins
            return -1;
        }
        if (given == *digest)
            return static_cast<int> (i);
    }
    return -1;
}

// Two passes: the first runs under the lock without a digest. Only when it reports needDigest is
// the MD5 of the query's bytes computed and the search repeated from the first entry.
int VoiceBuffer::findStored (const std::string* name, const uint8_t* bytes, size_t length, uint32_t rate,
                             uint32_t kind) const
{
    bool needDigest = false;
    {
        std::lock_guard<std::mutex> lock (sampleMutex);
        const int found = findSampleLocked (name, nullptr, bytes, length, rate, kind, needDigest);
        if (! needDigest)
            return found;
    }
    // Hashed outside the lock: the render thread waits for no digest.
    const std::string digest = Md5::hexOf (bytes, length);
    std::lock_guard<std::mutex> lock (sampleMutex);
    return findSampleLocked (name, &digest, bytes, length, rate, kind, needDigest);
}

int VoiceBuffer::findSample (const std::string& name, const uint8_t* bytes, size_t length, uint32_t rate,
                             uint32_t kind) const
{
    return findStored (&name, bytes, length, rate, kind);
}

std::string VoiceBuffer::sampleName (int index) const
{
    const auto info = getSample (index);
    if (info == nullptr)
        return {};
    // Computed once and kept in the entry, so later calls return the stored text.
    if (info->nameIsDigest && info->sampleName.empty())
        // The model's thread alone writes the pool and the list: no lock to read them here.
        info->sampleName = Md5::hexOf (poolStorage.get() + info->poolOffset, info->byteLength);
    return info->sampleName;
}

bool VoiceBuffer::moveStorage (size_t capacity)
{
    // The old bytes are copied without the lock: the render thread only reads
    // them. A large pool is filled in one sweep: large pages suit it.
    auto moved = allocateLargeBlock (capacity);
    if (moved == nullptr)
        return false;
    // Only the first poolUsed bytes are carried over; nothing beyond them is read.
    if (poolUsed > 0)
        std::memcpy (moved.get(), poolStorage.get(), poolUsed);
    {
        std::lock_guard<std::mutex> lock (sampleMutex);
        // Swapped under the lock so a reader sees either the old storage or the new one with its
        // capacity; afterwards moved holds the old block.
        poolStorage.swap (moved);
        poolCapacity = capacity;
        // The storage moved: pointers the engine took at its last reload are
        // gone; make its next pass reload.
        imageChanged.store (1);
    }
    return true; // the old storage is freed here, after the lock
}

bool VoiceBuffer::reservePool (size_t bytes)
{
    // There is already room: nothing moves and the engine is not made to reload.
    if (bytes <= poolCapacity)
        return true;
    if (bytes > std::numeric_limits<uint32_t>::max())
        return false;
    return moveStorage (bytes);
}

int VoiceBuffer::storeSample (const uint8_t* bytes, size_t length, const std::string* name, uint32_t rate,
                              uint32_t kind)
{
    // poolUsed and the storage change only on this thread: they are read here without the lock.
    const uint64_t aligned = (uint64_t (poolUsed) + alignment - 1) / alignment * alignment;
    if (aligned + length > std::numeric_limits<uint32_t>::max())
        return -1;
    const auto offset = static_cast<uint32_t> (aligned);
    const auto used = static_cast<size_t> (aligned + length);

    // Grows by half at least, so a file of many samples is not copied once per sample.
    if ((poolStorage == nullptr || used > poolCapacity)
        && ! moveStorage (std::max<size_t> (used, std::min<size_t> (poolCapacity + poolCapacity / 2,
                                                                     std::numeric_limits<uint32_t>::max()))))
        throw std::bad_alloc();

    // Behind poolUsed nothing is read: the copy needs no lock.
    std::memset (poolStorage.get() + poolUsed, 0, offset - poolUsed);
    if (length > 0)
        std::memcpy (poolStorage.get() + offset, bytes, length);
    {
        std::lock_guard<std::mutex> lock (sampleMutex);
        // Set only after the bytes are in place, so a reader under the lock never counts bytes not
        // yet copied.
        poolUsed = static_cast<uint32_t> (used);
    }

    auto info = std::make_shared<SampleInfoUse>();
    info->poolOffset = offset;
    info->byteLength = static_cast<uint32_t> (length);
    info->sampleRate = rate;
    info->kind = kind;
    // A digest-named entry starts with an empty name; sampleName fills it on request.
    info->nameIsDigest = name == nullptr;
    if (name != nullptr)
        info->sampleName = *name;
    samples.push_back (std::move (info));
    return static_cast<int> (samples.size() - 1);
}

int VoiceBuffer::addSample (const uint8_t* bytes, size_t length, const std::string& name, uint32_t rate,
                            uint32_t kind, bool reuse)
{
    // With reuse off, identical bytes are stored again under a new index.
    if (reuse)
    {
        const int found = findStored (&name, bytes, length, rate, kind);
        if (found >= 0)
            return found;
    }
    return storeSample (bytes, length, &name, rate, kind);
}

int VoiceBuffer::addSampleNamed (const uint8_t* bytes, size_t length, uint32_t rate, uint32_t kind,
                                 bool reuse)
{
    if (reuse)
    {
        const int found = findStored (nullptr, bytes, length, rate, kind);
        if (found >= 0)
            return found;
    }
    return storeSample (bytes, length, nullptr, rate, kind);
}

void VoiceBuffer::clearSamples()
{
    std::shared_ptr<uint8_t[]> freed;
    {
        std::lock_guard<std::mutex> lock (sampleMutex);
        // A buffer that never had storage does not flag a reload.
        if (poolCapacity > 0)
            imageChanged.store (1);
        // The old storage moves into freed and is released when the function returns, after the
        // lock.
        freed.swap (poolStorage);
        poolCapacity = 0;
        poolUsed = 0;
    }
    // The list changes only on the model's thread, so it is cleared outside the lock.
    samples.clear();
}

void VoiceBuffer::keepSamples (const std::vector<int32_t>& indices)
{
    std::vector<std::shared_ptr<SampleInfoUse>> kept;
    kept.reserve (indices.size());
    for (const auto index : indices)
        if (const auto sample = getSample (index))
            kept.push_back (std::make_shared<SampleInfoUse> (*sample));
    samples = std::move (kept);
}

void VoiceBuffer::clearSamplesKeepingStorage()
{
    std::shared_ptr<uint8_t[]> lent;
    {
        std::lock_guard<std::mutex> lock (sampleMutex);
        // With poolUsed at 0 and the storage kept, the next sample is written from offset 0 over
        // the old bytes.
        poolUsed = 0;
        imageChanged.store (1); // what the pool held is gone
        // Storage that is shared (sharePool) keeps its bytes for its holders:
        // the next samples go to new storage.
        if (poolStorage.use_count() > 1)
        {
            // use_count includes this member, so a count above 1 means a sharePool holder still
            // has the storage. It leaves with lent after the lock, and the next storeSample
            // allocates new storage.
            lent.swap (poolStorage);
            poolCapacity = 0;
        }
    }
    samples.clear();
}

std::shared_ptr<const uint8_t[]> VoiceBuffer::sharePool() const
{
    std::lock_guard<std::mutex> lock (sampleMutex);
    return poolStorage;
}

void VoiceBuffer::takeSamplesFrom (VoiceBuffer& other)
{
    if (&other == this)
        return;
    {
        // The same order as everywhere else: this buffer's sampleMutex, then its imageMutex, with
        // other's sampleMutex last.
        std::lock_guard<std::mutex> sampleLock (sampleMutex);
        std::lock_guard<std::mutex> imageLock (imageMutex);
        std::lock_guard<std::mutex> otherLock (other.sampleMutex);
        poolStorage.swap (other.poolStorage);
        std::swap (poolCapacity, other.poolCapacity);
        std::swap (poolUsed, other.poolUsed);
        parameterImage.clear();
        imageSize = 0;
        // Both buffers are flagged, since each now holds the other's pool.
        imageChanged.store (1);
        other.imageChanged.store (1);
    }
    samples.swap (other.samples);
}

WaveImportResult VoiceBuffer::addWaveFile (const uint8_t* bytes, size_t length)
{
    WaveImportResult r;
    // result keeps its default -2 for input past the 32-bit range.
    if (length > std::numeric_limits<uint32_t>::max())
        return r;
    const QRN_WaveDecoder wave (bytes, static_cast<uint32_t> (length));
    // Format tag 1 is uncompressed PCM.
    if (!wave.isValid() || wave.getFormatTag() != 1)
    {
        r.result = -2;
        return r;
    }
    if (wave.getBitsPerSample() != 16)
    {
        r.result = -3;
        return r;
    }
    r.loop.rootKey = wave.rootKey;
    r.loop.hasLoop = wave.hasLoop;
    r.loop.loopStart = wave.loopStart;
    r.loop.loopEnd = wave.loopEnd;

    // Each channel gets 12 zero bytes appended and is stored as kind 16 with reuse. A channel
    // equal to a stored sample, or a stereo file with two equal channels, therefore shares one
    // index.
    const auto store = [this, &wave] (const std::vector<uint8_t>& channel)
    {
        std::vector<uint8_t> withTail (channel);
        withTail.resize (channel.size() + silentTailBytes, 0);
        return addSampleNamed (withTail, wave.getSampleRate(), 16, true);
    };

    if (wave.getChannels() == 1)
    {
        r.firstIndex = store (wave.getData());
        r.result = r.firstIndex >= 0 ? 0 : -1;
    }
    else if (wave.getChannels() == 2)
    {
        r.firstIndex = store (wave.getLeft());
        r.secondIndex = store (wave.getRight());
        r.result = (r.firstIndex >= 0 && r.secondIndex >= 0) ? 0 : -1;
    }
    else
    {
        r.result = -2;
    }
    return r;
}

bool VoiceBuffer::loadSamplesFromBytes (const uint8_t* bytes, size_t fileSize, size_t offset,
                                        size_t sectionSize, std::vector<int32_t>& map, bool reuse)
{
    map.clear();
    // The section must lie inside the file.
    const uint64_t sectionEnd = uint64_t (offset) + sectionSize;
    if (bytes == nullptr || sectionEnd > fileSize || sectionSize < 4)
        return false;

    // Layout: a 32-bit little-endian count, then count 16-byte entries of offset, length, rate and
    // kind, each offset counted from the end of this table. Example: offset 100 and count 2 give
    // tableEnd 100 + 4 + 32 = 136, and an entry with dataOffset 64 starts at byte 200.
    const uint32_t count = readU32LE (bytes + offset);
    const uint64_t tableEnd = uint64_t (offset) + 4 + uint64_t (count) * 16;
    if (tableEnd > sectionEnd)
        return false;
    // Every file sample maps to -1 until it is stored.
    map.assign (count, -1);

    for (uint32_t j = 0; j < count; ++j)
    {
        const uint8_t* entry = bytes + offset + 4 + size_t (j) * 16;
        const uint32_t dataOffset = readU32LE (entry);
        const uint32_t length = readU32LE (entry + 4);
        const uint32_t rate = readU32LE (entry + 8);
        const uint32_t kind = readU32LE (entry + 12);
        const uint64_t start = tableEnd + dataOffset;
        // The sample's bytes are checked against the end of the file, in 64 bits.
        if (start + length > fileSize)
            return false;
        const int index = addSampleNamed (bytes + start, length, rate, kind, reuse);
        if (index < 0)
            return false;
        map[j] = index;
    }
    return true;
}

std::shared_ptr<SampleInfoUse> VoiceBuffer::getSample (int index) const
{
    // No lock: the list changes only on the model's thread.
    if (index < 0 || static_cast<size_t> (index) >= samples.size())
        return nullptr;
    return samples[static_cast<size_t> (index)];
}

std::vector<uint8_t> VoiceBuffer::copySampleBytes (int index) const
{
    const auto info = getSample (index);
    if (info == nullptr)
        return {};
    // The entry is found without the lock, and its bytes are copied under it.
    std::lock_guard<std::mutex> lock (sampleMutex);
    const uint8_t* start = poolStorage.get() + info->poolOffset;
    return std::vector<uint8_t> (start, start + info->byteLength);
}

uint32_t VoiceBuffer::getPoolUsed() const
{
    std::lock_guard<std::mutex> lock (sampleMutex);
    return poolUsed;
}

size_t VoiceBuffer::getPoolCapacity() const
{
    std::lock_guard<std::mutex> lock (sampleMutex);
    return poolCapacity;
}

void VoiceBuffer::setParameterImage (const uint8_t* bytes, size_t length)
{
    std::lock_guard<std::mutex> lock (imageMutex);
    // Equal content returns early and leaves imageChanged as it is. For clearImage on an empty
    // image, this also keeps the null pointer away from memcmp.
    if (length == parameterImage.size() &&
        (length == 0 || std::memcmp (parameterImage.data(), bytes, length) == 0))
        return;
    parameterImage.assign (bytes, bytes + length);
    // imageSize mirrors the stored length for the render pass.
    imageSize = static_cast<int32_t> (length);
    imageChanged.store (1);
}

void VoiceBuffer::clearAll()
{
    // Samples first, then the image; each step raises imageChanged only where something changed.
    clearSamples();
    clearImage();
}

std::vector<uint8_t> VoiceBuffer::copyParameterImage() const
{
    std::lock_guard<std::mutex> lock (imageMutex);
    return parameterImage;
}
