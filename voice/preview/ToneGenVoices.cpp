// The tone generator's voices: the free and active lists through which voices
// are allocated, stolen and freed, and the started list of one note.
#include "voice/preview/ToneGenerator.h"

namespace
{
constexpr uint8_t noVoice = ToneGenVoice::none;
} // namespace

// Chains voices 0..127 onto the free list in index order and leaves the active list empty, so the
// first allocations take voice 0, then 1, and so on. Callers fill the voices first, which clears
// each linked flag.
void ToneGenerator::buildVoiceList()
{
    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[(size_t) v];
        voice.previous = v == 0 ? noVoice : uint8_t (v - 1);
        voice.next = v == voiceCount - 1 ? noVoice : uint8_t (v + 1);
    }
    voiceList = { 0, uint8_t (voiceCount - 1), noVoice, noVoice };
    voiceCountActive = 0;
}

// Works for either list: a voice with no previous link changes the head only when it is that
// list's head, so an unlinked voice leaves the list as it was. Its own links are cleared, ready
// for the next insertion.
void ToneGenerator::unlink (int index, uint8_t& head, uint8_t& tail)
{
    auto& voice = voices[(size_t) index];
    if (voice.previous != noVoice)
        voices[voice.previous].next = voice.next;
    else if (head == index)
        head = voice.next;
    if (voice.next != noVoice)
        voices[voice.next].previous = voice.previous;
    else if (tail == index)
        tail = voice.previous;
    voice.next = voice.previous = noVoice;
}

void ToneGenerator::dampVoice (int index)
{
    // Sets the fast-damp bit on top of whatever status the slot already holds, so the slot keeps
    // its other status bits.
    toneGenWriteRegister (statusRegister, index, registerFile[(size_t) index].status | fastDampStatus);
}

int ToneGenerator::toneGenAllocateVoice (uint32_t noteWord)
{
    // The voice stays on the free list here; toneGenLinkVoice moves it to the active list.
    int taken = voiceList.freeHead;
    if (taken == noVoice)
        taken = stealVoice (noteWord);
    // A stolen voice went through toneGenFreeVoice, which lowered this count, so stealing leaves
    // the count unchanged overall.
    ++voiceCountActive;
    return taken;
}

int ToneGenerator::stealVoice (uint32_t noteWord)
{
    // Bits 16-21 of the note word, a part from 0 to 63.
    const int requestingPart = int ((noteWord >> 16) & 0x3F);
    const bool drumRequest = (parts[(size_t) requestingPart].mode & drumPartMode) != 0;

    // Released voices first, oldest first; the low parts' voices never count as released here.
    for (uint8_t v = voiceList.activeHead; v != noVoice; v = voices[v].next)
    {
        const uint32_t state = voices[v].state;
        // Voices of parts 0 to 3 are skipped in this pass even when released.
        const bool released = (state & voiceReleased) != 0 && (state & voicePartMask) >= 4;
        if (! released)
            continue;
        // Released and key-held means the voice is already being damped, so it is reused without
        // another damp.
        if ((state & voiceKeyHeld) != 0)
            return reuse (v);
        // A drum request passes over plainly released voices and falls through to the reserve
        // pass.
        if (! drumRequest)
        {
            dampVoice (v);
            return reuse (v);
        }
    }
    // Then a voice of a part above its reserve.
    for (uint8_t v = voiceList.activeHead; v != noVoice; v = voices[v].next)
    {
        // Block drum channels are reset to a reserve of 130, above the 128 voices, so their voices
        // are not taken here.
        const auto& part = parts[voices[v].state & voicePartMask];
        if (part.voiceCount > part.voiceReserve)
        {
            dampVoice (v);
            return reuse (v);
        }
    }
    // Last, the oldest.
    const int oldest = voiceList.activeHead;
    dampVoice (oldest);
    return reuse (oldest);
}

int ToneGenerator::reuse (int index)
{
    // The stolen voice goes back onto the free list like any freed voice, so the caller links it
    // in the same way as a voice that was never taken.
    toneGenFreeVoice (index);
    return index;
}

void ToneGenerator::toneGenLinkVoice (int index)
{
    if (index < 0 || index >= voiceCount)
        return;
    auto& voice = voices[(size_t) index];
    // A second link of the same voice would add it to the active list twice.
    if (voice.linked)
        return;
    unlink (index, voiceList.freeHead, voiceList.freeTail);
    voice.linked = true;
    voice.previous = voiceList.activeTail;
    if (voiceList.activeTail != noVoice)
        voices[voiceList.activeTail].next = uint8_t (index);
    else
        voiceList.activeHead = uint8_t (index);
    voiceList.activeTail = uint8_t (index);
    // At most 128 entries; further links are still made but not recorded.
    if (startedCount < voiceCount)
        startedVoices[(size_t) startedCount++] = { uint8_t (index), registerFile[(size_t) index].status };
}

void ToneGenerator::toneGenFreeVoice (int index)
{
    if (index < 0 || index >= voiceCount)
        return;
    auto& voice = voices[(size_t) index];
    voice.companions.fill (noVoice);
    // The part must be looked up before the state is cleared, or part 0's count would be lowered
    // instead.
    auto& part = parts[voice.state & voicePartMask];
    if (part.voiceCount > 0)
        --part.voiceCount;
    voice.state = 0;
    voice.releaseModifier = 0;
    toneGenWriteRegister (statusRegister, index, voiceOffStatus);
    // A voice that was never linked is still reset and switched off, but no list changes.
    if (! voice.linked)
        return; // already on the free list
    voice.linked = false;
    unlink (index, voiceList.activeHead, voiceList.activeTail);

    // Low voices are reused first, high voices last.
    if (voiceList.freeHead == noVoice)
    {
        voiceList.freeHead = voiceList.freeTail = uint8_t (index);
    }
    else if (index < voiceCount / 2)
    {
        voice.next = voiceList.freeHead;
        voices[voiceList.freeHead].previous = uint8_t (index);
        voiceList.freeHead = uint8_t (index);
    }
    else
    {
        voice.previous = voiceList.freeTail;
        voices[voiceList.freeTail].next = uint8_t (index);
        voiceList.freeTail = uint8_t (index);
    }
    // Kept from going below zero.
    if (voiceCountActive > 0)
        --voiceCountActive;
}
