/*
 * Moves a file with std::rename, and when the rename fails copies its bytes over the destination
 * through replaceFileContents, then deletes the source.
 */
#include "release/model/FileMove.h"

#include "platform/FileIO.h"
#include "release/model/StreamCopy.h"

#include <cstdio>

bool moveFileReplacing (const juce::File& source, const juce::File& destination)
{
    // A missing source or a folder destination returns false before either is touched.
    if (! source.existsAsFile() || destination.isDirectory())
        return false;
    if (std::rename (source.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
        return true;

    // Another file system (or a rename refused): the bytes go over by copy.
    const auto size = regularFileSize (source);
    if (! size.has_value()
        || ! replaceFileContents (destination, [&] (const FileChunkWriter& write) { return copyWholeFile (source, *size, write); }))
        return false;
    source.deleteFile();
    return true;
}
