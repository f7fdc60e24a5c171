/*
 * Keeps one process-wide provider function and calls it on each get, returning null while none is
 * set.
 */
#include "device/AudioOutputChoice.h"

namespace
{
std::function<AudioOutputChoice*()>& provider()
{
    static std::function<AudioOutputChoice*()> function;
    return function;
}
} // namespace

AudioOutputChoice* AudioOutputChoice::get() { return provider() != nullptr ? provider()() : nullptr; }

void AudioOutputChoice::setProvider (std::function<AudioOutputChoice*()> function) { provider() = std::move (function); }
