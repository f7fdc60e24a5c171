#pragma once
// The voice and kit files of an export, each read whole, one after another,
// on a thread of its own while the caller parses the file before: the load
// waits for the disk (or the page cache's copy) and the parse side by side,
// not one after the other. The files go into two buffers on large pages,
// each kept from file to file, so their memory is faulted in once.
//
// One caller thread asks for the files; the reader only fills the buffer the
// caller does not hold.
#include <juce_core/juce_core.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class FileReadAhead
{
public:
    // Starts reading the files, in this order. largestFile sizes the buffers
    // from the start (a larger file still fits). Without a thread of its own
    // (none can be started) each file is read when it is asked for.
    explicit FileReadAhead (std::vector<juce::String> paths, size_t largestFile = 0);
    // Stops the reader (a file being read is finished first) and waits for it.
    ~FileReadAhead();
    FileReadAhead (const FileReadAhead&) = delete;
    FileReadAhead& operator= (const FileReadAhead&) = delete;

    struct Bytes
    {
        const uint8_t* data = nullptr;
        size_t length = 0; // 0: missing, a folder, unreadable, empty, past 2 GB or shorter than its size
    };
    // The next file of the list, once it has been read; its bytes stay valid
    // until the next call. Past the end of the list, length 0.
    Bytes next();

private:
    struct Buffer
    {
        std::shared_ptr<uint8_t[]> block;
        size_t capacity = 0;
        size_t length = 0;
    };
    void read (Buffer& buffer, const juce::String& path) const;
    void run();

    const std::vector<juce::String> paths;
    const size_t largest;
    std::array<Buffer, 2> buffers; // file i in buffers[i % 2]
    std::mutex mutex;
    std::condition_variable changed;
    size_t asked = 0; // calls of next(): the caller holds file asked - 1
    size_t done = 0;  // files read
    bool stopping = false;
    std::thread reader;
};
