/*
 * Adds path-text handling on top of the platform file functions. Every reader and writer turns its
 * path into a file through fileForPath and rejects an empty path before touching the disk. Reading
 * gives whole files, or lines split either from a file or from a buffer. Writing forwards to
 * replaceFileBytes or replaceFileContents.
 */
#include "shared/FileUtils.h"

// --- Paths ---------------------------------------------------------------------

juce::String getFileExtension (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    // "C:\\x\\a.b.mpk" gives "mpk", without the dot.
    return dot < 0 ? path : path.substring (dot + 1);
}

juce::String getFileBaseName (const juce::String& path)
{
    // Takes whichever separator comes last; with neither, -1 + 1 keeps the whole text.
    // "dir\\sub/a.mpk" gives "a.mpk", then "a".
    const int separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    const auto name = path.substring (separator + 1);
    const int dot = name.lastIndexOfChar ('.');
    return dot < 0 ? juce::String() : name.substring (0, dot);
}

std::string pathSeparator()
{
    return std::string (1, (char) juce::File::getSeparatorChar());
}

juce::File fileForPath (const juce::String& path)
{
    // An absolute path is returned as it stands; only a relative one is joined to the working
    // folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// --- Reading -------------------------------------------------------------------

std::optional<uint64_t> readableFileSize (const juce::String& path)
{
    // An empty path would resolve to the working folder itself, so it is rejected here.
    if (path.isEmpty())
        return std::nullopt;
    return regularFileSize (fileForPath (path));
}

std::vector<uint8_t> readFileBytes (const juce::String& path)
{
    return path.isEmpty() ? std::vector<uint8_t>() : readWholeFile<uint8_t> (fileForPath (path));
}

std::vector<char> readFileData (const juce::String& path)
{
    return path.isEmpty() ? std::vector<char>() : readWholeFile<char> (fileForPath (path));
}

std::vector<std::string> readTextFileLines (const juce::String& path)
{
    std::vector<std::string> lines;
    // Folders and missing paths are turned away before a stream is opened.
    if (! readableFileSize (path))
        return lines;

    juce::FileInputStream in (fileForPath (path));
    if (! in.openedOk())
        return lines;

    // A blank line reads as empty text, so reading stops there. A file whose first line is blank
    // gives no lines.
    while (! in.isExhausted())
    {
        const auto line = in.readNextLine();
        if (line.isEmpty())
            break;
        lines.push_back (line.toStdString());
    }
    return lines;
}

std::vector<std::string> splitTextLines (const char* buffer, size_t size)
{
    std::vector<std::string> lines;
    if (buffer == nullptr)
        return lines;

    // A zero byte ends the text.
    size_t end = 0;
    // "ab\0cd" with size 5 gives end = 2, so only "ab" is split.
    while (end < size && buffer[end] != 0)
        ++end;

    size_t start = 0;
    while (start < end)
    {
        // Skips a whole run of line ends. "a\r\n\r\nb" therefore gives "a" and "b", with no empty
        // line between them.
        while (start < end && (buffer[start] == '\r' || buffer[start] == '\n'))
            ++start;
        size_t stop = start;
        while (stop < end && buffer[stop] != '\r' && buffer[stop] != '\n')
            ++stop;
        if (stop > start)
            lines.emplace_back (buffer + start, stop - start);
        start = stop;
    }
    return lines;
}

// --- Writing -------------------------------------------------------------------

bool writeFileStreamed (const juce::String& path, const std::function<bool (const FileChunkWriter& write)>& produce)
{
    // Refused before the replacement starts, so the producer is never called.
    if (path.isEmpty())
        return false;
    return replaceFileContents (fileForPath (path), produce);
}

bool writeFileBytes (const juce::String& path, const void* data, size_t length)
{
    if (path.isEmpty())
        return false;
    return replaceFileBytes (fileForPath (path), data, length);
}

bool writeFileVector (const juce::String& path, const std::vector<uint8_t>& data)
{
    // Both overloads forward to writeFileBytes with the vector's size, so the same empty-path and
    // replacement rules apply.
    return writeFileBytes (path, data.data(), data.size());
}

bool writeFileVector (const juce::String& path, const std::vector<char>& data)
{
    return writeFileBytes (path, data.data(), data.size());
}
