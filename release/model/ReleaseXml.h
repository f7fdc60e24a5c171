#pragma once
// What the target, pack and size-cache files share: the document is printed in
// memory (declaration first, indented) and replaces the old file by a rename;
// texts read from a file are made well-formed UTF-8; numbers are plain decimals.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <tinyxml2.h>

namespace ReleaseXml
{
// An empty document with the XML declaration (version 1.0, encoding UTF-8).
void startDocument (tinyxml2::XMLDocument& document);
std::string print (const tinyxml2::XMLDocument& document);
// Writes the printed document; a failed write leaves the old file as it was.
// A read-only file is not replaced.
bool save (const tinyxml2::XMLDocument& document, const juce::String& path);
bool saveText (const std::string& text, const juce::String& path);

bool parse (tinyxml2::XMLDocument& document, const char* text, size_t size);
bool load (tinyxml2::XMLDocument& document, const juce::String& path);

// The attribute's text; empty when it is missing.
juce::String text (const tinyxml2::XMLElement& element, const char* attribute);

// The file that a path stored in namingFile names: an absolute path as it
// stands (trimmed of blanks), a relative one taken from namingFile's folder,
// without the blanks, separators and "." parts it ends in. What it gives reads
// as itself. Nothing when it is empty, or a relative one names that folder or
// would leave it.
std::optional<juce::String> storedFilePath (const juce::String& namingFile, const juce::String& stored);

// A sign and decimal digits, nothing else; nothing when the text is not such
// a number or does not fit.
std::optional<int64_t> parseDecimal (std::string_view text);
// The attribute as such a number, or `otherwise` when it is missing or not one.
int64_t decimal (const tinyxml2::XMLElement& element, const char* attribute, int64_t otherwise);
} // namespace ReleaseXml
