#pragma once
// Text helpers shared by every editor: encodings, trimming and splitting, number
// and size texts, note names. No shared state: safe on any thread.
//
// Byte strings (std::string) say which encoding their bytes are in; UI strings are
// juce::String (UTF-8 inside); wide strings are UTF-16 (std::u16string). The
// "ansi" forms are the system code page, which is UTF-8 on Linux (see
// platform/CodePage.h for the Windows code pages of exports).
#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

// --- Encodings ---------------------------------------------------------------
// Null or empty input gives an empty result; malformed input is replaced, never
// reported.
std::u16string utf8ToWide (const char* text);
std::string wideToAnsi (const char16_t* text);
std::string wideToUtf8 (const char16_t* text);
std::u16string ansiToWide (const char* text);
std::string utf8ToAnsi (const char* text);
std::string ansiToUtf8 (const char* text);
// The system-code-page form of a UI string, for byte-string file interfaces.
std::string toStdString (const juce::String& text);

// --- Text ----------------------------------------------------------------------
// Blanks are exactly space, line feed, carriage return and tab.
void trimString (std::string& text);
void trimLeft (std::string& text);
void trimRight (std::string& text);
std::string toLowerCase (const std::string& text);
std::string toUpperCase (const std::string& text);

// Splits at every occurrence of delimiter (which must not be empty). Neighbouring
// delimiters give empty pieces, a leading one an empty first piece; a trailing one
// gives no empty last piece and an empty text gives no pieces. With trimPieces
// every piece is trimmed as by trimString.
std::vector<std::string> splitString (const std::string& text, const std::string& delimiter, bool trimPieces);
std::string joinStrings (const std::vector<std::string>& pieces, const std::string& separator);

// Drops whole characters from the end until the UTF-8 form fits in limit bytes.
juce::String truncateToBytes (const juce::String& text, size_t limit);

// --- Numbers and sizes --------------------------------------------------------
std::string toTwoDigitString (int value);       // 7 -> "07", 12 -> "12", -3 -> "-3"
std::string formatTwoDecimals (float value);    // "%.2f" without a trailing ".00"
// Decimal, or hexadecimal after "0x"/"0X". Throws std::invalid_argument when no
// digit is read and std::out_of_range beyond 32 bits (callers catch both).
int parseInteger (const std::string& text);
juce::String formatSizeKbMb (uint64_t bytes);   // "0.0KB" ... "1024.0KB", "1.0MB" ...
juce::String formatSizeM (uint64_t bytes);      // "0.0M", "1.5M", ...
std::string currentTimeStamp();                 // local time, "20201015093005"

// --- Notes (note 60 is "C4") ----------------------------------------------------
std::string noteNameText (int note);            // "C" ... "B"; empty for negative notes
std::string noteOctaveText (int note);          // "-1" ... "10"; empty outside -11..143
std::string noteNumberToName (int note);        // 0 -> "C-1", 61 -> "C#4", 127 -> "G9"
bool isWhiteKey (int note);
