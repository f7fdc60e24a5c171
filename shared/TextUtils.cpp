/*
 * Implements the shared text helpers. Encoding conversions go through UTF-8 or UTF-16 using the
 * platform code-page functions. The rest cover blank trimming, splitting and joining, truncation
 * to a UTF-8 byte limit, number and size formatting, and MIDI note names. No function keeps state
 * between calls.
 */
#include "shared/TextUtils.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

// --- Encodings ---------------------------------------------------------------

std::u16string utf8ToWide (const char* text)
{
    if (text == nullptr || *text == 0)
        return {};
    return utf8ToUtf16 (text);
}

std::string wideToAnsi (const char16_t* text)
{
    // Only null is checked here; an empty wide text still goes through both conversions.
    if (text == nullptr)
        return {};
    return utf8ToCodePage (utf16ToUtf8 (text), systemCodePage());
}

std::string wideToUtf8 (const char16_t* text)
{
    if (text == nullptr || *text == 0)
        return {};
    return utf16ToUtf8 (text);
}

std::u16string ansiToWide (const char* text)
{
    if (text == nullptr || *text == 0)
        return {};
    return utf8ToUtf16 (codePageToUtf8 (text, systemCodePage()));
}

std::string utf8ToAnsi (const char* text)
{
    // Goes through UTF-16, so the null and empty checks of both halves apply.
    const auto wide = utf8ToWide (text);
    return wideToAnsi (wide.c_str());
}

std::string ansiToUtf8 (const char* text)
{
    const auto wide = ansiToWide (text);
    return wideToUtf8 (wide.c_str());
}

std::string toStdString (const juce::String& text)
{
    return utf8ToAnsi (text.toRawUTF8());
}

// --- Text ----------------------------------------------------------------------

namespace
{
constexpr const char* blanks = " \n\r\t";
}

void trimLeft (std::string& text)
{
    // find_first_not_of gives npos for an all-blank text; the min caps it at the size, so
    // everything is erased.
    text.erase (0, std::min (text.find_first_not_of (blanks), text.size()));
}

void trimRight (std::string& text)
{
    const auto last = text.find_last_not_of (blanks);
    // An empty or all-blank text has no last non-blank, so it is erased from 0.
    text.erase (last == std::string::npos ? 0 : last + 1);
}

void trimString (std::string& text)
{
    trimRight (text);
    trimLeft (text);
}

std::string toLowerCase (const std::string& text)
{
    std::string result (text);
    for (auto& c : result)
        c = (char) std::tolower ((unsigned char) c);
    return result;
}

std::string toUpperCase (const std::string& text)
{
    std::string result (text);
    for (auto& c : result)
        c = (char) std::toupper ((unsigned char) c);
    return result;
}

std::vector<std::string> splitString (const std::string& text, const std::string& delimiter, bool trimPieces)
{
    std::vector<std::string> pieces;
    if (delimiter.empty())
    {
        // Not allowed; treat the whole text as one piece rather than loop forever.
        jassertfalse;
        if (! text.empty())
            pieces.push_back (text);
    }
    else
    {
        size_t start = 0;
        // Example: "a,,b," split at "," gives "a", "", "b"; the trailing delimiter leaves start
        // equal to the size, so no last piece is added.
        for (auto found = text.find (delimiter); found != std::string::npos; found = text.find (delimiter, start))
        {
            pieces.push_back (text.substr (start, found - start));
            start = found + delimiter.size();
        }
        if (start < text.size())
            pieces.push_back (text.substr (start));
    }

    if (trimPieces)
        for (auto& piece : pieces)
            trimString (piece);
    return pieces;
}

std::string joinStrings (const std::vector<std::string>& pieces, const std::string& separator)
{
    std::string result;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        if (i > 0)
            result += separator;
        result += pieces[i];
    }
    return result;
}

juce::String truncateToBytes (const juce::String& text, size_t limit)
{
    // The longest run of whole leading characters that fits.
    auto p = text.getCharPointer();
    size_t used = 0;
    int characters = 0;
    // Example: "aé" with limit 2: 'a' takes 1 byte, 'é' needs 2 more, 3 exceeds 2, so "a" is
    // returned.
    while (! p.isEmpty())
    {
        const auto bytes = juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance());
        if (used + bytes > limit)
            return text.substring (0, characters);
        used += bytes;
        ++characters;
    }
    return text;
}

// --- Numbers and sizes --------------------------------------------------------

std::string toTwoDigitString (int value)
{
    auto text = std::to_string (value);
    if (text.size() == 1)
        text.insert (0, "0");
    return text;
}

std::string formatTwoDecimals (float value)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.2f", (double) value);
    std::string text (buffer);
    // Example: 3.0 prints "3.00" and becomes "3"; 3.5 stays "3.50".
    if (text.size() >= 3 && text.compare (text.size() - 2, 2, "00") == 0)
        text.erase (text.size() - 3);
    return text;
}

int parseInteger (const std::string& text)
{
    auto lower = toLowerCase (text);
    // Lowercasing first lets "0X1F" be read as hexadecimal 31.
    if (lower.rfind ("0x", 0) == 0)
        return std::stoi (lower.substr (2), nullptr, 16);
    return std::stoi (lower, nullptr, 10);
}

namespace
{
juce::String formatSize (double value, const char* unit)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.1lf", value);
    return juce::String (buffer) + unit;
}
} // namespace

juce::String formatSizeKbMb (uint64_t bytes)
{
    // Below 1048576 bytes the text is in KB, so 1048575 rounds to "1024.0KB"; 1048576 gives
    // "1.0MB".
    if (bytes < 1048576)
        return formatSize ((double) bytes / 1024.0, "KB");
    return formatSize ((double) bytes / 1048576.0, "MB");
}

juce::String formatSizeM (uint64_t bytes)
{
    return formatSize ((double) bytes / 1048576.0, "M");
}

std::string currentTimeStamp()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);
    char buffer[64];
    // %.2d pads the month, day and time fields to two digits with leading zeros.
    std::snprintf (buffer, sizeof (buffer), "%d%.2d%.2d%.2d%.2d%.2d", local.tm_year + 1900, local.tm_mon + 1,
                   local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

// --- Notes ---------------------------------------------------------------------

std::string noteNameText (int note)
{
    static const char* const names[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    // The remainder keeps the sign of note, so a negative remainder gives an empty name rather
    // than an array index.
    const int remainder = note % 12;
    return remainder < 0 ? std::string() : names[remainder];
}

std::string noteOctaveText (int note)
{
    // Division truncates toward zero, so notes -11 to 11 all give quotient 0 and octave "-1"; note
    // 60 gives 5, shown as "4".
    const int quotient = note / 12;
    if (quotient < 0 || quotient > 11)
        return {};
    return std::to_string (quotient - 1);
}

std::string noteNumberToName (int note)
{
    return noteNameText (note) + noteOctaveText (note);
}

bool isWhiteKey (int note)
{
    // A negative remainder matches no case and counts as not white.
    switch (note % 12)
    {
        case 0: case 2: case 4: case 5: case 7: case 9: case 11:
            return true;
        default:
            return false;
    }
}
