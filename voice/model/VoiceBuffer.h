#pragma once
// The memory that the voice model and the preview engine share: the sample
// data of the open voice in one pool, the list of stored samples, and the
// parameter image the engine plays, with the flag that tells the engine that
// the image changed.
//
// Locks: sampleMutex guards the pool, imageMutex the image. Lock order:
// sampleMutex before imageMutex. The render thread holds both for a whole pass
// (RenderPass); the sample operations and the file writers take sampleMutex
// alone (SampleAccess); setParameterImage and the engine's note entry points
// take imageMutex alone (ImageAccess).
//
// Pointers into the pool are valid only while sampleMutex is held. Every
// change of the pool's size or storage happens under sampleMutex, and every
// change that moves or frees its storage also raises imageChanged, so a render
// pass reloads the voice before it reads a pool that moved. A render pass takes
// the pool's address and used size afresh each time.
//
// Only the model's thread writes the pool, and the render thread reads only
// the bytes below poolUsed. So a new sample's bytes are copied in without the
// lock: into the room behind poolUsed, or, when that is too small, into new
// storage that receives the old bytes as well. The lock is held only to make
// them count (and to swap in new storage), never for the copy.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One stored sample. The first four members are, in this order, the 16-byte
// sample entry of a voice file's sample section.
struct SampleInfoUse
{
    uint32_t poolOffset = 0; // a multiple of the buffer's alignment
    uint32_t byteLength = 0;
    uint32_t sampleRate = 0;
    uint32_t kind = 0; // the bit width: 16 for WAV samples, 8 or 16 for bank samples

    // The name is read through VoiceBuffer::sampleName: a sample stored
    // under the MD5 of its bytes is hashed only when that name is asked for.

private:
    friend class VoiceBuffer;
    std::string sampleName;  // empty while nameIsDigest and not yet computed
    bool nameIsDigest = false; // the name is the hexadecimal MD5 of the bytes
};

// Root key and first loop of an imported WAV file.
struct WaveLoopInfo
{
    uint8_t rootKey = 60;
    bool hasLoop = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
};

// VoiceBuffer::addWaveFile: result 0 stored; -1 a store failed; -2 not a valid
// PCM WAV file or not one or two channels; -3 not 16 bits per sample.
struct WaveImportResult
{
    int result = -2;
    int firstIndex = -1;  // mono sample, or the left channel
    int secondIndex = -1; // the right channel of a stereo file
    WaveLoopInfo loop;
};

class VoiceBuffer
{
public:
    // alignment: sample start alignment in bytes (32 for the shared buffer).
    explicit VoiceBuffer (uint32_t alignment);
    VoiceBuffer (const VoiceBuffer&) = delete;
    VoiceBuffer& operator= (const VoiceBuffer&) = delete;

    // --- Samples (the model's thread: message thread or voice-file worker) ---

    // Index of the first stored sample with the same rate, kind, name, length
    // and bytes, or -1. Compares under sampleMutex.
    int findSample (const std::string& name, const uint8_t* bytes, size_t length, uint32_t rate,
                    uint32_t kind) const;
    // The name a sample was stored under: for addSampleNamed, the
    // hexadecimal MD5 of its bytes, computed on the first request. Empty for
    // a bad index.
    std::string sampleName (int index) const;
    // Stores the bytes at the next aligned offset (or, with reuse, returns an
    // identical stored sample). Returns the sample's index, -1 when the pool
    // would pass the 32-bit range.
    int addSample (const uint8_t* bytes, size_t length, const std::string& name, uint32_t rate, uint32_t kind,
                   bool reuse);
    // addSample named by the MD5 text of the bytes. The digest is computed
    // only when it is needed: to tell the sample from a stored one with the
    // same bytes but another name, or when sampleName asks for it.
    int addSampleNamed (const uint8_t* bytes, size_t length, uint32_t rate, uint32_t kind, bool reuse);
    int addSampleNamed (const std::vector<uint8_t>& bytes, uint32_t rate, uint32_t kind, bool reuse)
    {
        return addSampleNamed (bytes.data(), bytes.size(), rate, kind, reuse);
    }
    // A 16-bit mono or stereo WAV file as one or two samples (each followed
    // by six silent frames), sharing identical samples.
    WaveImportResult addWaveFile (const uint8_t* bytes, size_t length);
    // Makes room for `bytes` bytes of pool in all, so that loading that much
    // moves the storage no more (a caller that knows the size of what it
    // loads). The stored samples stay; when the storage moves, the engine is
    // made to reload. False, with nothing changed, when the memory cannot be
    // had or `bytes` passes the 32-bit range of the pool.
    bool reservePool (size_t bytes);
    // Empties the sample list and the pool.
    void clearSamples();
    // The sample list becomes copies of the listed entries, in that order
    // (their bytes stay where they are in the pool); a bad index is skipped.
    void keepSamples (const std::vector<int32_t>& indices);
    // The same, but the pool keeps its storage: for a buffer that is filled
    // again and again (a conversion writing file after file), whose pages
    // are then touched once. Storage that sharePool handed out is not reused.
    void clearSamplesKeepingStorage();
    // The pool's storage, for a holder that reads stored samples' bytes
    // without copying them (an export's sound bank). The bytes below the
    // pool's used size at this call never change while the holder keeps the
    // storage: the buffer only writes behind them, and moving, clearing or
    // handing over the pool leaves the storage to the holder.
    std::shared_ptr<const uint8_t[]> sharePool() const;
    // Takes over the samples and pool of `other` (same alignment; a buffer no
    // render thread uses) and empties the parameter image in one step, so the
    // engine never meets the old image over the new pool. `other` receives
    // this buffer's former samples.
    void takeSamplesFrom (VoiceBuffer& other);
    // Reads a voice file's sample section (at `offset`, `sectionSize` bytes
    // of the `fileSize`-byte file) into the buffer; `map` receives, per file
    // sample, its index here. False on any length check that fails.
    bool loadSamplesFromBytes (const uint8_t* bytes, size_t fileSize, size_t offset, size_t sectionSize,
                               std::vector<int32_t>& map, bool reuse);

    size_t getNumSamples() const { return samples.size(); }
    // The stored samples; a sample's index is what records store as sampleIndex.
    const std::vector<std::shared_ptr<SampleInfoUse>>& getSamples() const { return samples; }
    std::shared_ptr<SampleInfoUse> getSample (int index) const;
    // A copy of one sample's bytes, taken under sampleMutex (empty for a bad index).
    std::vector<uint8_t> copySampleBytes (int index) const;
    uint32_t getAlignment() const { return alignment; }
    uint32_t getPoolUsed() const;
    // Bytes the pool can hold before its storage must move.
    size_t getPoolCapacity() const;

    // --- Parameter image (any thread but the render thread) ---

    // Keeps the bytes only when they differ from the current image, and then
    // raises imageChanged.
    void setParameterImage (const uint8_t* bytes, size_t length);
    void setParameterImage (const std::vector<uint8_t>& bytes)
    {
        setParameterImage (bytes.data(), bytes.size());
    }
    void clearImage() { setParameterImage (nullptr, 0); }
    void clearAll();
    std::vector<uint8_t> copyParameterImage() const;
    // Read without a lock (commitVoiceToBuffer does).
    bool isImageChanged() const { return imageChanged.load() != 0; }

    // Holds sampleMutex: the pool for the file writers and sample copies.
    class SampleAccess
    {
    public:
        explicit SampleAccess (const VoiceBuffer& b) : buffer (b), lock (b.sampleMutex) {}
        const uint8_t* pool() const { return buffer.poolStorage.get(); }
        uint32_t poolUsed() const { return buffer.poolUsed; }

    private:
        const VoiceBuffer& buffer;
        std::lock_guard<std::mutex> lock;
    };

    // Holds imageMutex alone: the engine's note entry points. The pool is not
    // reachable from here; a reload of the voice goes through RenderPass.
    class ImageAccess
    {
    public:
        explicit ImageAccess (VoiceBuffer& b) : buffer (b), lock (b.imageMutex) {}
        const std::vector<uint8_t>& image() const { return buffer.parameterImage; }
        bool imageChanged() const { return buffer.imageChanged.load() != 0; }
        // The engine reloaded the image (it keeps no pool pointer from here).
        void markImageLoaded() { buffer.imageChanged.store (0); }

    private:
        VoiceBuffer& buffer;
        std::lock_guard<std::mutex> lock;
    };

    // Holds sampleMutex, then imageMutex: one pass of the render thread.
    class RenderPass
    {
    public:
        explicit RenderPass (VoiceBuffer& b)
            : buffer (b), sampleLock (b.sampleMutex), imageLock (b.imageMutex)
        {
        }
        const uint8_t* pool() const { return buffer.poolStorage.get(); }
        uint32_t poolUsed() const { return buffer.poolUsed; }
        const std::vector<uint8_t>& image() const { return buffer.parameterImage; }
        int32_t imageSize() const { return buffer.imageSize; }
        bool imageChanged() const { return buffer.imageChanged.load() != 0; }
        // The engine reloaded the image (and took new pool pointers).
        void markImageLoaded() { buffer.imageChanged.store (0); }

    private:
        VoiceBuffer& buffer;
        std::lock_guard<std::mutex> sampleLock;
        std::lock_guard<std::mutex> imageLock;
    };

private:
    // A null name stands for the MD5 text of `bytes`. findSampleLocked runs
    // under sampleMutex; when a match hangs on that digest and `digest` is
    // null, it sets needDigest and returns -1, and findStored asks again with
    // the digest, computed outside the lock.
    int findSampleLocked (const std::string* name, const std::string* digest, const uint8_t* bytes, size_t length,
                          uint32_t rate, uint32_t kind, bool& needDigest) const;
    int findStored (const std::string* name, const uint8_t* bytes, size_t length, uint32_t rate, uint32_t kind) const;
    int storeSample (const uint8_t* bytes, size_t length, const std::string* name, uint32_t rate,
                     uint32_t kind);
    // Moves the pool into new storage of `capacity` bytes (at least poolUsed).
    bool moveStorage (size_t capacity);

    mutable std::mutex sampleMutex;
    mutable std::mutex imageMutex;
    std::vector<std::shared_ptr<SampleInfoUse>> samples; // changed only on the model's thread
    // The pool: poolCapacity bytes of storage of which the first poolUsed
    // count. Swapped and resized under sampleMutex; written by the model's
    // thread only behind poolUsed.
    std::shared_ptr<uint8_t[]> poolStorage;
    size_t poolCapacity = 0;
    std::vector<uint8_t> parameterImage; // imageMutex
    std::atomic<uint8_t> imageChanged{1};
    uint32_t poolUsed = 0; // sampleMutex
    int32_t imageSize = 0; // imageMutex
    uint32_t alignment;
};
