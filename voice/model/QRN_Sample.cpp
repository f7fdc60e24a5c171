#include "voice/model/QRN_Sample.h"

#include "voice/model/Md5.h"

std::string QRN_Sample::fingerprint()
{
    if (cachedFingerprint.empty() && !data.empty())
        cachedFingerprint = Md5::hexOf (data);
    return cachedFingerprint;
}

bool QRN_Sample::isIdenticalTo (QRN_Sample& other)
{
    if (this == &other)
        return true;
    return fingerprint() == other.fingerprint() && data == other.data;
}
