/*
 * Holds sample bytes either owned in data or borrowed from a shared block, and compares samples by
 * size, then cached MD5, then the bytes themselves.
 */
#include "voice/model/QRN_Sample.h"

#include "voice/model/Md5.h"

#include <algorithm>
#include <cstring>

void QRN_Sample::borrow (std::shared_ptr<const uint8_t[]> block, const uint8_t* start, size_t length)
{
    data.clear();
    // shrink_to_fit also releases the memory of the owned buffer.
    data.shrink_to_fit();
    borrowed = start;
    borrowedLength = length;
    borrowedBlock = std::move (block);
}

void QRN_Sample::resizeBytes (size_t length)
{
    if (borrowedBlock == nullptr)
    {
        data.resize (length, 0);
        return;
    }
    if (length <= borrowedLength)
    {
        // Shortening a borrowed range only moves its end; nothing is copied.
        borrowedLength = length;
        return;
    }
    std::vector<uint8_t> own (length, 0);
    std::copy (borrowed, borrowed + borrowedLength, own.begin());
    borrowedBlock.reset();
    borrowed = nullptr;
    borrowedLength = 0;
    data = std::move (own);
}

std::string QRN_Sample::fingerprint()
{
    // An empty sample keeps an empty fingerprint, so the check runs again on every call until the
    // sample has bytes.
    if (cachedFingerprint.empty() && !empty())
        cachedFingerprint = Md5::hexOf (bytes(), size());
    return cachedFingerprint;
}

bool QRN_Sample::isIdenticalTo (QRN_Sample& other)
{
    if (this == &other)
        return true;
    // Sizes first: a sample whose size no other shares is never hashed.
    return size() == other.size() && fingerprint() == other.fingerprint()
           && (empty() || std::memcmp (bytes(), other.bytes(), size()) == 0);
}
