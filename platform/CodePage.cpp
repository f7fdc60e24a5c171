/*
 * Converts text between UTF-8, UTF-16 and Windows code pages. The UTF conversions are done by
 * hand: decodeUtf8 reads one code point at a time and turns each malformed sequence into U+FFFD,
 * and appendUtf8 writes one back, so sanitising is a decode and re-encode loop. Other code pages
 * go through iconv, wrapped by Converter, which owns one descriptor for a single call and hands
 * each spot iconv cannot convert to a callback that writes a substitute and says how many bytes to
 * skip. Text bound for a code page is sanitised first, so iconv only sees well-formed UTF-8.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace
{
constexpr char32_t replacementChar = 0xFFFD;

// Encodes one code point in one to four bytes by its range: U+00E9 takes the two-byte branch and
// gives 0xC3 0xA9.
void appendUtf8 (std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += (char) c;
    }
    else if (c < 0x800)
    {
        out += (char) (0xC0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xE0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3F));
        out += (char) (0x80 | (c & 0x3F));
    }
    else
    {
        out += (char) (0xF0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3F));
        out += (char) (0x80 | ((c >> 6) & 0x3F));
        out += (char) (0x80 | (c & 0x3F));
    }
}

// Decodes one code point at pos and advances pos. A malformed sequence yields
// U+FFFD and consumes its first byte only (or the valid prefix of a truncated one),
// the way most decoders resynchronise.
char32_t decodeUtf8 (std::string_view s, size_t& pos)
{
    // The caller must keep pos below s.size().
    const auto b0 = (unsigned char) s[pos];
    if (b0 < 0x80)
    {
        ++pos;
        return b0;
    }

    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // Lead bytes 0xC0, 0xC1 and above 0xF4 are refused, since they can only begin overlong or
    // out-of-range sequences; a lone continuation byte is refused too.
    if (b0 >= 0xC2 && b0 <= 0xDF) { length = 2; c = b0 & 0x1F; minimum = 0x80; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { length = 3; c = b0 & 0x0F; minimum = 0x800; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { length = 4; c = b0 & 0x07; minimum = 0x10000; }
    else
    {
        ++pos;
        return replacementChar;
    }

    size_t i = pos + 1;
    for (int k = 1; k < length; ++k, ++i)
    {
        // On a missing or bad continuation byte pos stops at that byte, so it is decoded next: E2
        // 82 41 gives U+FFFD, then "A".
        if (i >= s.size() || ((unsigned char) s[i] & 0xC0) != 0x80)
        {
            pos = i;
            return replacementChar;
        }
        c = (c << 6) | ((unsigned char) s[i] & 0x3F);
    }
    pos = i;
    // Checked only after the whole sequence is consumed: E0 80 80 decodes to 0, below the
    // three-byte minimum 0x800, and ED A0 80 decodes to the surrogate 0xD800; both give one U+FFFD
    // for three bytes.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return replacementChar;
    return c;
}

// Length of the UTF-8 sequence that starts with this byte (the input is sanitised).
size_t utf8SequenceLength (unsigned char b)
{
    // Only valid on sanitised text, where a lead byte of 0xF0 or more always starts four bytes and
    // 0xE0 to 0xEF three: 0xE4 gives 3.
    if (b < 0x80) return 1;
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    return 2;
}

// Windows code page numbers map to iconv names by prefix: 1252 becomes "CP1252", 936 "CP936".
std::string iconvName (int codePage)
{
    if (codePage == codePageUtf8)
        return "UTF-8";
    return "CP" + std::to_string (codePage);
}

// Holds an iconv descriptor for the length of one conversion.
class Converter
{
public:
    Converter (const std::string& to, const std::string& from) : cd (iconv_open (to.c_str(), from.c_str())) {}
    ~Converter()
    {
        if (isOpen())
            iconv_close (cd);
    }
    Converter (const Converter&) = delete;
    Converter& operator= (const Converter&) = delete;

    bool isOpen() const { return cd != (iconv_t) -1; }

    // Converts in, calling onError (input, remaining, output) whenever iconv meets a
    // sequence it cannot convert; onError returns how many input bytes to skip.
    template <typename OnError>
    std::string run (std::string_view in, OnError onError)
    {
        std::string out;
        char buffer[4096];
        auto* inPtr = const_cast<char*> (in.data());
        size_t inLeft = in.size();

        while (inLeft > 0)
        {
            char* outPtr = buffer;
            size_t outLeft = sizeof (buffer);
            // iconv advances inPtr and outPtr itself, so what it wrote before stopping is appended
            // before the error is examined.
            const auto result = iconv (cd, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append (buffer, (size_t) (outPtr - buffer));

            if (result != (size_t) -1)
                continue;
            // E2BIG only means the buffer is full; it was just flushed, so the loop continues from
            // where iconv stopped.
            if (errno == E2BIG)
                continue;

            // EILSEQ (not convertible) or EINVAL (incomplete at the end).
            const auto skip = std::min (inLeft, onError (inPtr, inLeft, out));
            inPtr += skip;
            inLeft -= skip;
        }

        char* outPtr = buffer;
        size_t outLeft = sizeof (buffer);
        // A call without input ends the conversion, writing any closing bytes the target encoding
        // needs.
        iconv (cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append (buffer, (size_t) (outPtr - buffer));
        return out;
    }

private:
    iconv_t cd;
};
} // namespace

int systemCodePage()
{
    return codePageUtf8;
}

int windowsCodePageForLanguage (int languageIndex)
{
    // Index 2 gives 936; every other index, out-of-range ones included, gives 1252.
    return languageIndex == 2 ? codePageSimplifiedChinese : codePageWesternEurope;
}

std::u16string utf8ToUtf16 (std::string_view utf8)
{
    std::u16string out;
    out.reserve (utf8.size());
    size_t pos = 0;
    while (pos < utf8.size())
    {
        const auto c = decodeUtf8 (utf8, pos);
        // A code point above U+FFFF becomes a surrogate pair: U+1F600 gives 0xD83D 0xDE00.
        if (c >= 0x10000)
        {
            out += (char16_t) (0xD800 + ((c - 0x10000) >> 10));
            out += (char16_t) (0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
        {
            out += (char16_t) c;
        }
    }
    return out;
}

std::string utf16ToUtf8 (std::u16string_view utf16)
{
    std::string out;
    out.reserve (utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i)
    {
        char32_t c = utf16[i];
        // A high surrogate joins the next unit only when that unit is a low surrogate; otherwise
        // each stray surrogate becomes U+FFFD on its own.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = replacementChar;
        }
        appendUtf8 (out, c);
    }
    return out;
}

std::string sanitiseUtf8 (std::string_view utf8)
{
    std::string out;
    out.reserve (utf8.size());
    size_t pos = 0;
    while (pos < utf8.size())
        appendUtf8 (out, decodeUtf8 (utf8, pos));
    return out;
}

std::string utf8ToCodePage (std::string_view utf8, int codePage)
{
    // Sanitising first also lets the error callback skip a whole character by its lead byte.
    const auto clean = sanitiseUtf8 (utf8);
    if (codePage == codePageUtf8)
        return clean;

    Converter converter (iconvName (codePage), "UTF-8");
    // A code page iconv does not know gives an empty string, not the unconverted text.
    if (! converter.isOpen())
        return {};

    // A character missing from the code page becomes one "?" and its whole UTF-8 sequence is
    // skipped.
    return converter.run (clean, [] (const char* at, size_t, std::string& out) {
        out += '?';
        return utf8SequenceLength ((unsigned char) *at);
    });
}

std::string codePageToUtf8 (std::string_view bytes, int codePage)
{
    if (codePage == codePageUtf8)
        return sanitiseUtf8 (bytes);

    Converter converter ("UTF-8", iconvName (codePage));
    if (! converter.isOpen())
        return {};

    // Each byte iconv rejects becomes one U+FFFD and only that byte is skipped, so decoding
    // resumes at the next one.
    return converter.run (bytes, [] (const char*, size_t, std::string& out) {
        appendUtf8 (out, replacementChar);
        return (size_t) 1;
    });
}
