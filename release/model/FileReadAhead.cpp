#include "release/model/FileReadAhead.h"

#include "platform/LargeBlock.h"
#include "shared/FileUtils.h"

#include <algorithm>
#include <limits>
#include <system_error>

FileReadAhead::FileReadAhead (std::vector<juce::String> files, size_t largestFile)
    : paths (std::move (files)), largest (largestFile)
{
    if (paths.empty())
        return;
    try
    {
        reader = std::thread ([this] { run(); });
    }
    catch (const std::system_error&)
    {
        // No thread: next() reads each file itself.
    }
}

FileReadAhead::~FileReadAhead()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }
    changed.notify_all();
    if (reader.joinable())
        reader.join();
}

void FileReadAhead::read (Buffer& buffer, const juce::String& path) const
{
    // The file's size is taken just before it is read, as a reader without
    // a thread would take it: a file that is shorter than that reads as unreadable.
    buffer.length = 0;
    const auto size = readableFileSize (path);
    if (! size.has_value() || *size == 0 || *size > (uint64_t) std::numeric_limits<int>::max())
        return;
    if (buffer.capacity < *size)
    {
        const auto capacity = std::max ((size_t) *size, largest);
        buffer.block.reset(); // the old memory goes before the new is taken
        buffer.block = allocateLargeBlock (capacity);
        buffer.capacity = buffer.block != nullptr ? capacity : 0;
        if (buffer.block == nullptr)
            return;
    }
    if (readFileInto (fileForPath (path), buffer.block.get(), (size_t) *size) == *size)
        buffer.length = (size_t) *size;
}

void FileReadAhead::run()
{
    for (size_t index = 0; index < paths.size(); ++index)
    {
        {
            // File i goes where file i - 2 was: free once the caller has asked for file i - 1.
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [this, index] { return stopping || index < buffers.size() || asked >= index; });
            if (stopping)
                return;
        }
        read (buffers[index % buffers.size()], paths[index]);
        {
            std::lock_guard<std::mutex> lock (mutex);
            done = index + 1;
        }
        changed.notify_all();
    }
}

FileReadAhead::Bytes FileReadAhead::next()
{
    std::unique_lock<std::mutex> lock (mutex);
    const size_t index = asked++;
    changed.notify_all(); // the buffer of the file before is free
    if (index >= paths.size())
        return {};
    auto& buffer = buffers[index % buffers.size()];
    if (reader.joinable())
        changed.wait (lock, [this, index] { return done > index; });
    else
    {
        lock.unlock();
        read (buffer, paths[index]);
    }
    return { buffer.block.get(), buffer.length };
}
