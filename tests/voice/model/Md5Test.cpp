/*
 * Checks the Md5 class against fixed digests, against the same input fed in pieces, and against
 * the framework's MD5. It also checks that a digest taken midway leaves the running state intact.
 * The last tests cover QRN_Sample: a new sample is empty, its fingerprint is the digest of its
 * data taken once and kept, and identity needs both fingerprints and bytes to match.
 */
#include "voice/model/Md5.h"
#include "voice/model/QRN_Sample.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes text (const std::string& s)
{
    return Bytes (s.begin(), s.end());
}
Bytes repeated (char c, size_t n)
{
    return Bytes (n, uint8_t (c));
}
Bytes byteCycle()
{
    Bytes b;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 256; ++i)
            b.push_back (uint8_t (i));
    return b;
}

// The table's lengths sit around MD5's 64-byte block. 55 bytes still fit the padding byte and the
// 8-byte length into one block, 56 do not, and 63, 64, 65, 127 and 128 cross block edges.
struct DigestCase
{
    const char* what;
    Bytes input;
    const char* md5sum; // as printed by coreutils md5sum
};

// Expected digests computed once with coreutils md5sum.
const DigestCase digestCases[] = {
    {"empty", text (""), "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", text ("a"), "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", text ("abc"), "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", text ("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
    {"alphabet", text ("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b"},
    {"alphanumeric", text ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"80 digits", text ("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
     "57edf4a22be3c955ac49da2e2107b67a"},
    {"fox", text ("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6"},
    {"55 a", repeated ('a', 55), "ef1772b6dff9a122358552954ad0df65"},
    {"56 a", repeated ('a', 56), "3b0c8ac703f828b04c6c197006d17218"},
    {"63 a", repeated ('a', 63), "b06521f39153d618550606be297466d5"},
    {"64 a", repeated ('a', 64), "014842d480b571495a4a0363793f7367"},
    {"65 a", repeated ('a', 65), "c743a45e0d2e6a95cb859adae0248435"},
    {"127 a", repeated ('a', 127), "020406e1d05cdc2aa287641f7ae2cc39"},
    {"128 a", repeated ('a', 128), "e510683b3f5ffe4093d021808bc6ff70"},
    {"1000 a", repeated ('a', 1000), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    {"bytes 0..255 four times", byteCycle(), "b2ea9f7fcea831a4a63b213f41a8855b"},
    {"million a", repeated ('a', 1000000), "7707d6ae4e027c70eea2a935c2296f21"},
};

class Md5Digest : public ::testing::TestWithParam<DigestCase>
{
};

TEST_P (Md5Digest, EqualsMd5sum)
{
    const DigestCase& c = GetParam();
    EXPECT_EQ (Md5::hexOf (c.input), c.md5sum) << c.what;
}

TEST_P (Md5Digest, DoesNotDependOnHowTheBytesAreFed)
{
    const DigestCase& c = GetParam();
    // Pieces of 1, 3, 63, 64 and 65 bytes make updates end before, at and after a 64-byte block
    // edge, and 1000 covers several blocks in one call.
    for (size_t piece : {size_t (1), size_t (3), size_t (63), size_t (64), size_t (65), size_t (1000)})
    {
        Md5 md5;
        for (size_t at = 0; at < c.input.size(); at += piece)
            md5.update (c.input.data() + at, std::min (piece, c.input.size() - at));
        EXPECT_EQ (md5.hexDigest(), c.md5sum) << c.what << ", pieces of " << piece;
    }
}

TEST_P (Md5Digest, MatchesTheFrameworkDigest)
{
    const DigestCase& c = GetParam();
    static const uint8_t none = 0; // the framework copies from the pointer even for no bytes
    const void* bytes = c.input.empty() ? &none : static_cast<const void*> (c.input.data());
    EXPECT_EQ (Md5::hexOf (c.input), juce::MD5 (bytes, c.input.size()).toHexString().toStdString());
}

INSTANTIATE_TEST_SUITE_P (Table, Md5Digest, ::testing::ValuesIn (digestCases));

TEST (Md5, DigestBetweenUpdatesCoversTheBytesSoFar)
{
    Md5 md5;
    md5.update ("abc", 3);
    // Calling hexDigest twice gives the same value, and later updates continue from all the bytes
    // fed so far: "abc" plus 23 letters gives the alphabet digest.
    EXPECT_EQ (md5.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ (md5.hexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    md5.update ("defghijklmnopqrstuvwxyz", 23);
    EXPECT_EQ (md5.hexDigest(), "c3fcd3d76192e4007dfb496cca67e13b");
}

TEST (QRN_Sample, NewSampleIsEmpty)
{
    QRN_Sample s;
    EXPECT_EQ (s.dataOffset, 0);
    EXPECT_EQ (s.dataEnd, 0);
    EXPECT_EQ (s.sampleRate, 0);
    EXPECT_EQ (s.bitsPerSample, 0);
    EXPECT_TRUE (s.getName().empty());
    // A sample without data has an empty fingerprint, not the digest of no bytes.
    EXPECT_TRUE (s.fingerprint().empty()); // no data, no digest
}

TEST (QRN_Sample, FingerprintIsComputedOnceAndKept)
{
    QRN_Sample s;
    s.data = text ("abc");
    EXPECT_EQ (s.fingerprint(), "900150983cd24fb0d6963f7d28e17f72");
    s.data = text ("other bytes");
    // The second call returns the kept digest of "abc" even though the data has changed.
    EXPECT_EQ (s.fingerprint(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST (QRN_Sample, IdenticalNeedsEqualFingerprintsAndBytes)
{
    QRN_Sample a, b, c;
    a.data = text ("sample data");
    b.data = text ("sample data");
    c.data = text ("sample datb");
    b.setName ("other name");
    // The names differ, so identity depends only on the data.
    EXPECT_TRUE (a.isIdenticalTo (b));
    EXPECT_FALSE (a.isIdenticalTo (c));

    // A kept fingerprint that no longer matches the bytes does not make two samples identical.
    QRN_Sample d;
    d.data = text ("different");
    d.fingerprint();
    d.data = a.data;
    // d keeps the digest of "different", which disagrees with a's digest even though the bytes are
    // now equal, so the fingerprint check alone rejects the pair.
    EXPECT_FALSE (a.isIdenticalTo (d));
}
} // namespace
