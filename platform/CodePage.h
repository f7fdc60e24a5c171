#pragma once
// Code pages: the system code page that byte-string file interfaces take, and the
// Windows code pages that some exports must be written in.
//
// On Linux the system code page is UTF-8: file names are UTF-8 bytes. The exports
// that a Windows program reads (instrument definitions, patch-name scripts) are
// converted to a Windows code page through the C library's iconv.
// All functions are free of shared state and may be called from any thread.
#include <string>
#include <string_view>

inline constexpr int codePageUtf8 = 65001;
inline constexpr int codePageWesternEurope = 1252;
inline constexpr int codePageSimplifiedChinese = 936;

// The code page of byte strings handed to the file system (65001 on Linux).
int systemCodePage();

// The Windows code page a system in the given interface language (1 to 8) uses:
// 936 (GBK) for Chinese, 1252 for English and the other Western European languages.
int windowsCodePageForLanguage (int languageIndex);

// UTF-8 <-> UTF-16. Malformed input (bad or truncated sequences, lone surrogates,
// overlong forms) becomes U+FFFD; nothing is dropped silently.
std::u16string utf8ToUtf16 (std::string_view utf8);
std::string utf16ToUtf8 (std::u16string_view utf16);

// UTF-8 in, UTF-8 out, with every malformed sequence replaced by U+FFFD.
std::string sanitiseUtf8 (std::string_view utf8);

// UTF-8 -> the given code page. A character that the code page cannot represent
// becomes "?", as Windows writes its default character. A code page that cannot
// be opened gives an empty result.
std::string utf8ToCodePage (std::string_view utf8, int codePage);

// The given code page -> UTF-8. Bytes that do not decode become U+FFFD. A code page
// that cannot be opened gives an empty result.
std::string codePageToUtf8 (std::string_view bytes, int codePage);
