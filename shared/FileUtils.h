#pragma once
// Path texts and whole-file reading and writing. No shared state: safe on any
// thread (two writers on one path at once are not guarded against).
//
// Paths are UI strings. Both "/" and "\" separate folders in the path texts
// handled here: files on this system use "/", while stored files and the keyboard
// carry Windows-style paths with backslashes. A relative path is taken from the
// current working folder.
#include "platform/FileIO.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The text after the last "." of the whole path (a dot in a folder name counts when
// the file name has none); the whole path when it has no dot.
juce::String getFileExtension (const juce::String& path);
// The file name (after the last "/" or "\") up to its last "."; empty when the file
// name has no dot.
juce::String getFileBaseName (const juce::String& path);
// The separator for building paths on this system.
std::string pathSeparator();

// The file object for a path text (relative paths from the current folder).
juce::File fileForPath (const juce::String& path);

// The size of a regular file in bytes, 64-bit; nothing for an empty path, a folder,
// a missing path or one whose size cannot be read.
std::optional<uint64_t> readableFileSize (const juce::String& path);

// The whole file. Empty for an empty path, a folder, a missing or unreadable file.
std::vector<uint8_t> readFileBytes (const juce::String& path);
std::vector<char> readFileData (const juce::String& path);

// The lines (UTF-8, without their ends) up to the first empty line or the end.
std::vector<std::string> readTextFileLines (const juce::String& path);

// Lines of a buffer split at every run of CR and LF; empty lines are skipped and a
// zero byte ends the text. A null buffer gives no lines.
std::vector<std::string> splitTextLines (const char* buffer, size_t size);

// Replaces the file at path with exactly these bytes, creating missing parent
// folders. The bytes go to a temporary file beside the target that is renamed over
// it, so a failed write leaves the old file as it was and returns false. A folder
// at the path is never replaced (false).
bool writeFileBytes (const juce::String& path, const void* data, size_t length);
bool writeFileVector (const juce::String& path, const std::vector<uint8_t>& data);
// The same for bytes made piece by piece: the producer hands each piece to the
// writer it is given (which returns false once a write failed) and returns
// false to give up. Anything but success leaves the old file as it was.
bool writeFileStreamed (const juce::String& path, const std::function<bool (const FileChunkWriter& write)>& produce);
bool writeFileVector (const juce::String& path, const std::vector<char>& data);
