#include "release/model/StreamCopy.h"

#include <algorithm>
#include <vector>

namespace
{
// Large enough that copying runs at the disk's pace, small beside any sample data.
constexpr size_t copyChunkSize = 1 << 18;
} // namespace

bool copyStreamBytes (juce::InputStream& in, uint64_t length, const FileChunkWriter& write)
{
    std::vector<char> chunk ((size_t) std::min<uint64_t> (copyChunkSize, std::max<uint64_t> (length, 1)));
    while (length > 0)
    {
        const auto want = (int) std::min<uint64_t> (chunk.size(), length);
        const int got = in.read (chunk.data(), want);
        if (got <= 0 || ! write (chunk.data(), (size_t) got))
            return false;
        length -= (uint64_t) got;
    }
    return true;
}

bool copyWholeFile (const juce::File& file, uint64_t expectedSize, const FileChunkWriter& write)
{
    // Content files are outside input: a named pipe in their place would make a
    // plain open wait for a writer.
    const auto in = openRegularFileStream (file);
    if (in == nullptr || (uint64_t) in->getTotalLength() != expectedSize)
        return false;
    if (! copyStreamBytes (*in, expectedSize, write))
        return false;
    // A file that grew after it was measured would not fit its entry.
    char extra = 0;
    return in->read (&extra, 1) == 0;
}

bool writeZeroBytes (uint64_t length, const FileChunkWriter& write)
{
    static const std::vector<char> zeros (copyChunkSize, 0);
    while (length > 0)
    {
        const auto n = (size_t) std::min<uint64_t> (zeros.size(), length);
        if (! write (zeros.data(), n))
            return false;
        length -= n;
    }
    return true;
}
