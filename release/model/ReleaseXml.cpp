#include "release/model/ReleaseXml.h"

#include "platform/CodePage.h"
#include "shared/FileUtils.h"
#include "shared/TextUtils.h"
#include "voice/model/ContainedPath.h"

#include <algorithm>
#include <charconv>

namespace ReleaseXml
{
void startDocument (tinyxml2::XMLDocument& document)
{
    document.Clear();
    document.InsertEndChild (document.NewDeclaration());
}

std::string print (const tinyxml2::XMLDocument& document)
{
    tinyxml2::XMLPrinter printer;
    document.Print (&printer);
    // CStrSize counts the terminating zero.
    return std::string (printer.CStr(), (size_t) printer.CStrSize() - 1);
}

bool save (const tinyxml2::XMLDocument& document, const juce::String& path)
{
    return saveText (print (document), path);
}

bool saveText (const std::string& text, const juce::String& path)
{
    // The rename would replace a file its owner marked read-only.
    const auto file = fileForPath (path);
    if (file.existsAsFile() && ! file.hasWriteAccess())
        return false;
    return writeFileBytes (path, text.data(), text.size());
}

bool parse (tinyxml2::XMLDocument& document, const char* text, size_t size)
{
    return text != nullptr && size > 0 && document.Parse (text, size) == tinyxml2::XML_SUCCESS
           && document.FirstChildElement() != nullptr;
}

bool load (tinyxml2::XMLDocument& document, const juce::String& path)
{
    const auto bytes = readFileData (path);
    return parse (document, bytes.data(), bytes.size());
}

juce::String text (const tinyxml2::XMLElement& element, const char* attribute)
{
    const char* value = element.Attribute (attribute);
    if (value == nullptr)
        return {};
    // JUCE's own conversion overruns its buffer on some malformed sequences.
    auto text = sanitiseUtf8 (value);
    // A carriage return (only possible as a character reference) is written as
    // itself, which the parser reads as a line feed: take it as that at once.
    std::replace (text.begin(), text.end(), '\r', '\n');
    return juce::String::fromUTF8 (text.c_str());
}

std::optional<juce::String> storedFilePath (const juce::String& namingFile, const juce::String& stored)
{
    auto trimmed = stored.toStdString();
    trimString (trimmed);
    if (trimmed.empty())
        return std::nullopt;
    if (trimmed[0] == '/')
        return juce::String::fromUTF8 (trimmed.c_str());
    // The file is written back as its full path, which the next read trims: a
    // relative text must not end in what names no part of it (blanks,
    // separators, "." parts), or it would read back as another path.
    for (auto before = trimmed.size() + 1; trimmed.size() != before;)
    {
        before = trimmed.size();
        trimRight (trimmed);
        while (! trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\'))
            trimmed.pop_back();
        if (trimmed == "." || trimmed.ends_with ("/.") || trimmed.ends_with ("\\."))
            trimmed.pop_back();
    }
    const auto file = containedChildFile (fileForPath (namingFile).getParentDirectory(), trimmed);
    if (! file)
        return std::nullopt;
    return file->getFullPathName();
}

std::optional<int64_t> parseDecimal (std::string_view text)
{
    // from_chars takes a minus sign but no plus sign.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix (1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int64_t decimal (const tinyxml2::XMLElement& element, const char* attribute, int64_t otherwise)
{
    const char* value = element.Attribute (attribute);
    if (value == nullptr)
        return otherwise;
    return parseDecimal (value).value_or (otherwise);
}
} // namespace ReleaseXml
