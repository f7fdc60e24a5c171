/*
 * Implements the SplitGroup accessors as read-modify-write steps on record bytes: a setter hands a
 * lambda to forEachRecord, and the lambda changes only its own field bits of each record, using
 * the masking helpers here to keep flag bits and neighbouring bit fields. Key-follow words hold a
 * refer note and a raw sensitivity together, so a setter rebuilds the word from the new part and
 * that record's current other part. Two rules involve several fields: the filter cutoff and
 * resonance limit each other, and the pan is split across both records of a stereo pair.
 * R8iInfoUse's helpers scan the 40 layers for the first or last one holding a split.
 */
#include "voice/model/SplitGroup.h"

#include "shared/TextUtils.h"
#include "voice/model/EffectParameterTable.h"
#include "voice/model/VoiceParameterDefinitions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Keeps bit 7 of the stored byte and puts the low 7 bits of value under it; e.g. byte 0x85 with
// value 200 (0xC8) gives 0x80 | 0x48 = 0xC8, so out-of-range values wrap instead of touching the
// flag.
uint8_t withLow7 (uint8_t byte, int value)
{
    return static_cast<uint8_t> ((byte & 0x80) | (value & 0x7F));
}

// Only bit 0 of value counts: 1 or 3 sets the mask bits, 0 or 2 clears them; all other bits of the
// byte are kept.
uint8_t withBit (uint8_t byte, uint8_t mask, int value)
{
    return static_cast<uint8_t> ((value & 1) != 0 ? (byte | mask) : (byte & ~mask));
}

// Floor division for a positive divisor.
int floorDiv (int a, int b)
{
    // Rounds toward minus infinity, unlike the / operator; e.g. floorDiv (-7, 2) = -((7 + 1) / 2)
    // = -4, where -7 / 2 would give -3.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool validSegment (int segment)
{
    // Guards the segments[] index in the envelope accessors, which take five segments, 0..4.
    return segment >= 0 && segment < 5;
}

// The 16 bytes of the default envelope shapes.
constexpr uint8_t defaultPitchOrFilterEnvelope[16] = {0x00, 0x1F, 0x3C, 0x00, 0x00, 0x80, 0x00, 0xC0,
                                                      0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00};
constexpr uint8_t defaultAmplitudeEnvelope[16] = {0x00, 0x1F, 0x3C, 0x00, 0x7F, 0x80, 0x7F, 0x80,
                                                  0x7F, 0x40, 0x7F, 0x40, 0x00, 0x0A, 0x00, 0x00};
constexpr uint8_t drumAmplitudeEnvelope[16] = {0x00, 0x1F, 0x3C, 0x00, 0x7F, 0x80, 0x7F, 0x80,
                                               0x7F, 0x28, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00};
} // namespace

// Scales raw -256..255 to shown values with rounding on the magnitude, so the sign is handled
// separately.
int sensitivityRawToShown (int raw)
{
    // Example: raw 128 gives (2 x 128 x 199 + 255) / 510 = 51199 / 510 = 100; raw 255 gives 199
    // and raw -256 gives -200.
    const int magnitude = (2 * std::abs (raw) * 199 + 255) / 510;
    return raw < 0 ? -magnitude : magnitude;
}

// The inverse of sensitivityRawToShown for shown -199..199.
int sensitivityShownToRaw (int shown)
{
    // The numerator adds 199 (half of 398) before a floor division, which rounds to nearest; e.g.
    // shown 100 gives 51199 / 398 = 128, and shown -100 gives floor (-50801 / 398) = -128.
    return floorDiv (2 * shown * 255 + 199, 398);
}

// The group starts with no records, so getters, which read records.front(), can only be used once
// records have been added.
SplitGroup::SplitGroup (uint8_t layerIndex, uint8_t bank) : layer (layerIndex), fromBank (bank) {}

void SplitGroup::renumberRecords()
{
    for (size_t i = 0; i < records.size(); ++i)
    {
        // Example: layer 3 with a stereo pair gives element numbers 7 and 8; each layer reserves
        // two numbers, one per record of a pair.
        records[i].sampleEntry.elementNumber = static_cast<uint8_t> (layer * 2 + i + 1);
        records[i].fromBank = fromBank;
    }
}

// --- Head and block switches ---------------------------------------------------

uint8_t SplitGroup::algType() const { return first().parameters.algType(); }
void SplitGroup::setAlgType (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.parameters.setAlgType (static_cast<uint8_t> (value)); });
}

bool SplitGroup::pegOn() const { return first().parameters.pegOn(); }
void SplitGroup::setPegOn (int value)
{
    // Only bit 0 of value is used, so value 2 switches the pitch EG off.
    forEachRecord ([value] (VoiceSplitRecord& r)
                   { r.parameters.blockFlags = withBit (r.parameters.blockFlags, ElementParameters::pegOnBit, value); });
}
bool SplitGroup::fegOn() const { return first().parameters.fegOn(); }
void SplitGroup::setFegOn (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   { r.parameters.blockFlags = withBit (r.parameters.blockFlags, ElementParameters::fegOnBit, value); });
}
bool SplitGroup::aegOn() const { return first().parameters.aegOn(); }
void SplitGroup::setAegOn (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   { r.parameters.blockFlags = withBit (r.parameters.blockFlags, ElementParameters::aegOnBit, value); });
}
bool SplitGroup::plfoOn() const { return first().parameters.plfoOn(); }
bool SplitGroup::flfoOn() const { return first().parameters.flfoOn(); }
void SplitGroup::setFlfoOn (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   { r.parameters.blockFlags = withBit (r.parameters.blockFlags, ElementParameters::flfoOnBit, value); });
}
bool SplitGroup::alfoOn() const { return first().parameters.alfoOn(); }
void SplitGroup::setAlfoOn (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   { r.parameters.blockFlags = withBit (r.parameters.blockFlags, ElementParameters::alfoOnBit, value); });
}
bool SplitGroup::keyOffFlag() const { return first().parameters.keyOffFlag(); }
void SplitGroup::setKeyOffFlag (bool on)
{
    // The flag written here is read later by setEgLevel and resetEnvelope, which zero the
    // amplitude sustain level while it is set.
    forEachRecord ([on] (VoiceSplitRecord& r) { r.parameters.setKeyOffFlag (on); });
}

// --- Amplitude -----------------------------------------------------------------

uint8_t SplitGroup::noteOnDelay() const { return first().parameters.amplitude[0].noteOnDelay & 0x7F; }
void SplitGroup::setNoteOnDelay (int value)
{
    // Bit 7 of the stored byte is kept through withLow7.
    forEachRecord ([value] (VoiceSplitRecord& r)
                   { auto& b = r.parameters.amplitude[0].noteOnDelay; b = withLow7 (b, value); });
}
uint8_t SplitGroup::level() const { return first().parameters.amplitude[0].level & 0x7F; }
void SplitGroup::setLevel (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   { auto& b = r.parameters.amplitude[0].level; b = withLow7 (b, value); });
}
uint8_t SplitGroup::alfoDepth() const { return first().parameters.amplitude[0].alfoDepth; }
void SplitGroup::setAlfoDepth (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.parameters.amplitude[0].alfoDepth = static_cast<uint8_t> (value); });
}
uint8_t SplitGroup::volumeOffset() const { return first().parameters.amplitude[0].volumeOffset; }
void SplitGroup::setVolumeOffset (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   { r.parameters.amplitude[0].volumeOffset = static_cast<uint8_t> (value); });
}
uint8_t SplitGroup::volumeReferNote() const
{
    return keyFollowReferNote (first().parameters.amplitude[0].volumeKeyFollow.get());
}
void SplitGroup::setVolumeReferNote (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   {
                       auto& w = r.parameters.amplitude[0].volumeKeyFollow;
                       // The sensitivity half is read from this record's own word before writing,
                       // so only the refer note changes in each record.
                       w.set (makeKeyFollow (static_cast<uint8_t> (value), keyFollowSensitivity (w.get())));
                   });
}
// Example: a stored raw -256 reads as -200 here, the one shown value that setVolumeSensitivity
// cannot write back, since it converts -199..199.
int SplitGroup::volumeSensitivity() const { return sensitivityRawToShown (volumeSensitivityRaw()); }
void SplitGroup::setVolumeSensitivity (int shown) { setVolumeSensitivityRaw (sensitivityShownToRaw (shown)); }
int SplitGroup::volumeSensitivityRaw() const
{
    return keyFollowSensitivity (first().parameters.amplitude[0].volumeKeyFollow.get());
}
void SplitGroup::setVolumeSensitivityRaw (int raw)
{
    forEachRecord ([raw] (VoiceSplitRecord& r)
                   {
                       auto& w = r.parameters.amplitude[0].volumeKeyFollow;
                       // The mirror of setVolumeReferNote: the record's own refer note is kept and
                       // only the raw sensitivity is replaced.
                       w.set (makeKeyFollow (keyFollowReferNote (w.get()), raw));
                   });
}
uint8_t SplitGroup::volumeVelocityCurve() const { return first().parameters.amplitude[0].velocityCurve(); }
void SplitGroup::setVolumeVelocityCurve (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   {
                       auto& b = r.parameters.amplitude[0].volumeCurves;
                       // The velocity curve is bits 0-2 of volumeCurves; bits 3-7 are kept.
                       b = static_cast<uint8_t> ((b & 0xF8) | (value & 0x07));
                   });
}
uint8_t SplitGroup::volumeKfsMode() const { return first().parameters.amplitude[0].kfsMode(); }
void SplitGroup::setVolumeKfsMode (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   {
                       auto& b = r.parameters.amplitude[0].volumeCurves;
                       // The key-follow mode is bits 3-4 (0xE7 clears them); e.g. value 2 stores
                       // 0x10 there, and bits above bit 1 of value are dropped.
                       b = static_cast<uint8_t> ((b & 0xE7) | ((value & 0x03) << 3));
                   });
}
uint8_t SplitGroup::fullVelocity() const { return first().parameters.amplitude[0].fullVelocity; }
void SplitGroup::setFullVelocity (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   {
                       // Both amplitude blocks receive the value, while the other amplitude
                       // accessors only touch block 0.
                       r.parameters.amplitude[0].fullVelocity = static_cast<uint8_t> (value);
                       r.parameters.amplitude[1].fullVelocity = static_cast<uint8_t> (value);
                   });
}

// Right level comes from record 0 and left level from record 1 of a stereo pair, or both from
// record 0 of a mono split, since setPan stores them that way.
int SplitGroup::pan() const
{
    const int right = first().parameters.amplitude[0].panRight & 0x7F;
    const auto& leftRecord = isStereoPair() ? records[1] : records[0];
    const int left = leftRecord.parameters.amplitude[0].panLeft & 0x7F;
    // Both levels 0 return centre, which also avoids dividing by zero below.
    if (right + left == 0)
        return 0;
    // right x 128 / (right + left), halves rounded up.
    const int sum = right + left;
    // Example: right 74 and left 54 give (18944 + 128) / 256 - 64 = 10; right 127 and left 0 give
    // 32639 / 254 - 64 = 64.
    return static_cast<int8_t> ((right * 256 + sum) / (2 * sum) - 64);
}

void SplitGroup::setPan (int value)
{
    // Example: pan 10 gives right 74 and left 54; pan 64 gives right 128, capped to 127, and left
    // 0.
    const int p = std::clamp (value, -64, 64);
    const int right = std::min (p + 64, 127);
    const int left = std::min (64 - p, 127);
    // In a stereo pair record 0 carries only the right level and record 1 only the left, so each
    // channel is sent to one side.
    if (isStereoPair())
    {
        auto& a = records[0].parameters.amplitude[0];
        auto& b = records[1].parameters.amplitude[0];
        a.panRight = withLow7 (a.panRight, right);
        a.panLeft = withLow7 (a.panLeft, 0);
        b.panRight = withLow7 (b.panRight, 0);
        b.panLeft = withLow7 (b.panLeft, left);
        return;
    }
    // A stereo pair has two records, so only a mono split can be empty here; with no record
    // nothing is written.
    if (records.empty())
        return;
    auto& a = records[0].parameters.amplitude[0];
    a.panRight = withLow7 (a.panRight, right);
    a.panLeft = withLow7 (a.panLeft, left);
}

uint8_t SplitGroup::chorusSend() const { return first().parameters.amplitude[0].chorusSend & 0x7F; }
void SplitGroup::setChorusSend (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   { auto& b = r.parameters.amplitude[0].chorusSend; b = withLow7 (b, value); });
}
uint8_t SplitGroup::reverbSend() const { return first().parameters.amplitude[0].reverbSend & 0x7F; }
void SplitGroup::setReverbSend (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   { auto& b = r.parameters.amplitude[0].reverbSend; b = withLow7 (b, value); });
}

// --- Pitch ------------------------------------------------------------------------

uint8_t SplitGroup::pitchReferNote() const
{
    return keyFollowReferNote (first().parameters.pitch[0].pitchKeyFollow.get());
}
void SplitGroup::setPitchReferNote (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   {
                       auto& w = r.parameters.pitch[0].pitchKeyFollow;
                       w.set (makeKeyFollow (static_cast<uint8_t> (value), keyFollowSensitivity (w.get())));
                   });
}
int SplitGroup::pitchSensitivity() const { return sensitivityRawToShown (pitchSensitivityRaw()); }
void SplitGroup::setPitchSensitivity (int shown) { setPitchSensitivityRaw (sensitivityShownToRaw (shown)); }
int SplitGroup::pitchSensitivityRaw() const
{
    return keyFollowSensitivity (first().parameters.pitch[0].pitchKeyFollow.get());
}
void SplitGroup::setPitchSensitivityRaw (int raw)
{
    forEachRecord ([raw] (VoiceSplitRecord& r)
                   {
                       auto& w = r.parameters.pitch[0].pitchKeyFollow;
                       w.set (makeKeyFollow (keyFollowReferNote (w.get()), raw));
                   });
}
int8_t SplitGroup::originalNote() const { return first().parameters.pitch[0].originalNote; }
void SplitGroup::setOriginalNote (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.parameters.pitch[0].originalNote = static_cast<int8_t> (value); });
}
uint8_t SplitGroup::cent() const { return first().parameters.pitch[0].cent; }
void SplitGroup::setCent (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.parameters.pitch[0].cent = static_cast<uint8_t> (value); });
}
uint8_t SplitGroup::plfoDepth() const { return first().parameters.pitch[0].plfoDepth; }
void SplitGroup::setPlfoDepth (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.parameters.pitch[0].plfoDepth = static_cast<uint8_t> (value); });
}
uint8_t SplitGroup::pegDepth() const { return first().parameters.pitch[0].pegDepth; }
void SplitGroup::setPegDepth (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.parameters.pitch[0].pegDepth = static_cast<uint8_t> (value); });
}

// --- Filter ---------------------------------------------------------------------------

uint16_t SplitGroup::filterCutoff() const { return first().parameters.filter.cutoff.get() & 0x7FFF; }

void SplitGroup::setFilterCutoff (int value)
{
    // The cutoff must be an entry of the definitions' cutoff list; a value not found there leaves
    // every record unchanged.
    const auto& items = getVoiceParameterDefinitions()->cutoffValues;
    int index = findValueListIndex (value & 0xFFFF, false, items);
    if (index < 0)
        return;
    // Unlike most setters this reads the first record, so the group needs at least one record.
    const int resonance = first().parameters.filter.resonance;
    // Steps back through the list while the entry's high byte plus the resonance reaches 256; e.g.
    // resonance 200 with a high byte of 64 gives 264, so an earlier entry is tried. Entry 0 is
    // taken whatever its sum.
    while (index > 0 && items[static_cast<size_t> (index)].midiValue / 256 + resonance >= 256)
        --index;
    const int cutoff = items[static_cast<size_t> (index)].midiValue & 0x7FFF;
    forEachRecord ([cutoff] (VoiceSplitRecord& r)
                   {
                       auto& w = r.parameters.filter.cutoff;
                       // Bit 15 of each record's cutoff word is kept; only bits 0-14 take the new
                       // value.
                       w.set (static_cast<uint16_t> ((w.get() & 0x8000) | cutoff));
                   });
}

uint8_t SplitGroup::filterReferNote() const
{
    return keyFollowReferNote (first().parameters.filter.filterKeyFollow.get());
}
void SplitGroup::setFilterReferNote (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r)
                   {
                       auto& w = r.parameters.filter.filterKeyFollow;
                       w.set (makeKeyFollow (static_cast<uint8_t> (value), keyFollowSensitivity (w.get())));
                   });
}
int SplitGroup::filterSensitivity() const { return sensitivityRawToShown (filterSensitivityRaw()); }
void SplitGroup::setFilterSensitivity (int shown) { setFilterSensitivityRaw (sensitivityShownToRaw (shown)); }
int SplitGroup::filterSensitivityRaw() const
{
    return keyFollowSensitivity (first().parameters.filter.filterKeyFollow.get());
}
void SplitGroup::setFilterSensitivityRaw (int raw)
{
    forEachRecord ([raw] (VoiceSplitRecord& r)
                   {
                       auto& w = r.parameters.filter.filterKeyFollow;
                       w.set (makeKeyFollow (keyFollowReferNote (w.get()), raw));
                   });
}
uint8_t SplitGroup::fegDepth() const { return first().parameters.filter.fegDepth; }
void SplitGroup::setFegDepth (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.parameters.filter.fegDepth = static_cast<uint8_t> (value); });
}
uint8_t SplitGroup::filterType() const { return first().parameters.filter.filterType; }
void SplitGroup::setFilterType (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.parameters.filter.filterType = static_cast<uint8_t> (value); });
}
uint8_t SplitGroup::flfoDepth() const { return first().parameters.filter.flfoDepth; }
void SplitGroup::setFlfoDepth (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.parameters.filter.flfoDepth = static_cast<uint8_t> (value); });
}

uint8_t SplitGroup::resonanceRaw() const { return first().parameters.filter.resonance; }

void SplitGroup::setResonanceRaw (int value)
{
    // Only the low byte of value is used, so 300 becomes 44.
    int c = value & 0xFF;
    // Bits 8-14 of the first record's cutoff, at most 127, so the loop always ends with c at least
    // 128.
    const int cutoffHigh = (first().parameters.filter.cutoff.get() >> 8) & 0x7F;
    // Example: cutoff 0x7F00 gives 127, and value 200 is lowered to 128 so that the sum is 255.
    while (c + cutoffHigh >= 256)
        --c;
    forEachRecord ([c] (VoiceSplitRecord& r) { r.parameters.filter.resonance = static_cast<uint8_t> (c); });
}

// Example: stored 128 shows 0 and stored 0 shows 128.
int SplitGroup::resonanceShown() const { return 128 - resonanceRaw(); }
void SplitGroup::setResonanceShown (int shown) { setResonanceRaw (static_cast<uint8_t> (128 - shown)); }

// --- Envelopes ---------------------------------------------------------------------------

uint8_t SplitGroup::egReferNote (int index) const
{
    return envelopeBlockAt (first().parameters, index).referNote & 0x7F;
}
void SplitGroup::setEgReferNote (int index, int value)
{
    forEachRecord ([index, value] (VoiceSplitRecord& r)
                   { auto& b = envelopeBlockAt (r.parameters, index).referNote; b = withLow7 (b, value); });
}
uint8_t SplitGroup::envelopeTime (int index) const { return envelopeBlockAt (first().parameters, index).envelopTime; }
void SplitGroup::setEnvelopeTime (int index, int value)
{
    forEachRecord ([index, value] (VoiceSplitRecord& r)
                   { envelopeBlockAt (r.parameters, index).envelopTime = static_cast<uint8_t> (value); });
}

uint8_t SplitGroup::egLevel (int index, int segment) const
{
    if (!validSegment (segment))
        return 0;
    return envelopeBlockAt (first().parameters, index).segments[segment].level;
}

void SplitGroup::setEgLevel (int index, int segment, int value)
{
    if (!validSegment (segment))
        return;
    // The low 8 bits of value are taken as a signed byte first, so 200 becomes -56 and the clamps
    // below see -128..127.
    int level = static_cast<int8_t> (value);
    // Pitch and filter EG levels are signed and kept as they are; they are stored back as bytes,
    // so -56 is stored as 200.
    if (index == 0 || index == 1)
    {
        level = std::clamp (level, -128, 127);
    }
    else
    {
        level = std::clamp (level, 0, 127);
        // Reads the key-off flag from the first record; a release level, or a sustain level while
        // the flag is set, is stored as 0 whatever value was given.
        if (segment == EnvelopeBlock::release || (segment == EnvelopeBlock::sustain && keyOffFlag()))
            level = 0;
    }
    forEachRecord ([index, segment, level] (VoiceSplitRecord& r)
                   { envelopeBlockAt (r.parameters, index).segments[segment].level = static_cast<uint8_t> (level); });
}

uint8_t SplitGroup::egTime (int index, int segment) const
{
    if (!validSegment (segment))
        return 0;
    // Bit 7 of the time byte is masked off here and kept by setEgTime.
    return envelopeBlockAt (first().parameters, index).segments[segment].time & 0x7F;
}

void SplitGroup::setEgTime (int index, int segment, int value)
{
    if (!validSegment (segment))
        return;
    forEachRecord ([index, segment, value] (VoiceSplitRecord& r)
                   {
                       auto& b = envelopeBlockAt (r.parameters, index).segments[segment].time;
                       b = withLow7 (b, value);
                   });
}

void SplitGroup::resetEnvelope (bool drumForm, int index)
{
    // Index 0 and 1 are the pitch and filter EGs; any other index takes the amplitude shapes, as
    // in envelopeBlockAt.
    const bool amplitude = index != 0 && index != 1;
    // A local copy, because the tables are constexpr and the sustain level may be changed for this
    // call.
    uint8_t shape[16];
    std::memcpy (shape, amplitude ? (drumForm ? drumAmplitudeEnvelope : defaultAmplitudeEnvelope)
                                  : defaultPitchOrFilterEnvelope,
                 sizeof (shape));
    if (amplitude && keyOffFlag())
        shape[10] = 0; // the sustain level
    // Writes all 16 bytes of the shape over the start of each record's envelope block, replacing
    // its refer note, times and levels together.
    forEachRecord ([index, &shape] (VoiceSplitRecord& r)
                   { std::memcpy (&envelopeBlockAt (r.parameters, index), shape, sizeof (shape)); });
}

// --- LFOs ----------------------------------------------------------------------------------

uint8_t SplitGroup::lfoWave (int index) const { return (lfoBlockAt (first().parameters, index).waveType >> 1) & 0x07; }
// The wave is bits 1-3 of waveType; bit 0 and bits 4-7 are kept.
void SplitGroup::setLfoWave (int index, int value)
{
    forEachRecord ([index, value] (VoiceSplitRecord& r)
                   {
                       auto& b = lfoBlockAt (r.parameters, index).waveType;
                       // Example: value 5 stores 0x0A in bits 1-3; values above 7 keep only their
                       // low 3 bits.
                       b = static_cast<uint8_t> ((b & ~0x0E) | ((value & 0x07) << 1));
                   });
}
uint8_t SplitGroup::lfoSpeed (int index) const { return lfoBlockAt (first().parameters, index).speed & 0x7F; }
void SplitGroup::setLfoSpeed (int index, int value)
{
    forEachRecord ([index, value] (VoiceSplitRecord& r)
                   { auto& b = lfoBlockAt (r.parameters, index).speed; b = withLow7 (b, value); });
}
uint8_t SplitGroup::lfoDelay (int index) const { return lfoBlockAt (first().parameters, index).lfoDelay & 0x7F; }
void SplitGroup::setLfoDelay (int index, int value)
{
    forEachRecord ([index, value] (VoiceSplitRecord& r)
                   { auto& b = lfoBlockAt (r.parameters, index).lfoDelay; b = withLow7 (b, value); });
}
uint8_t SplitGroup::lfoByte6 (int index) const { return lfoBlockAt (first().parameters, index).carried6 & 0x7F; }
uint8_t SplitGroup::lfoFadeIn (int index) const
{
    // The fade-in is stored inverted; e.g. a stored 97 reads as 30.
    return static_cast<uint8_t> (127 - (lfoBlockAt (first().parameters, index).fadeIn & 0x7F));
}
void SplitGroup::setLfoFadeIn (int index, int value)
{
    // Value is cut to 7 bits before inverting, so 200 becomes 72 and is stored as 55.
    forEachRecord ([index, value] (VoiceSplitRecord& r)
                   { auto& b = lfoBlockAt (r.parameters, index).fadeIn; b = withLow7 (b, 127 - (value & 0x7F)); });
}

// --- Key and velocity range --------------------------------------------------------------------

int SplitGroup::keyLow() const { return keyLowRaw() + 1; }
// Example: key 36 stores 35, which keyLow reads back as 36.
void SplitGroup::setKeyLow (int key) { setKeyLowRaw (key - 1); }
uint8_t SplitGroup::keyLowRaw() const { return first().head.keyLow & 0x7F; }
void SplitGroup::setKeyLowRaw (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.head.keyLow = withLow7 (r.head.keyLow, value); });
}
uint8_t SplitGroup::keyHigh() const { return first().head.keyHigh & 0x7F; }
void SplitGroup::setKeyHigh (int key)
{
    forEachRecord ([key] (VoiceSplitRecord& r) { r.head.keyHigh = withLow7 (r.head.keyHigh, key); });
}
// Same one-below rule as keyLow: a stored 0 reads as velocity 1.
int SplitGroup::velocityLow() const { return velocityLowRaw() + 1; }
void SplitGroup::setVelocityLow (int velocity) { setVelocityLowRaw (velocity - 1); }
uint8_t SplitGroup::velocityLowRaw() const { return first().head.velocityLow & 0x7F; }
void SplitGroup::setVelocityLowRaw (int value)
{
    forEachRecord ([value] (VoiceSplitRecord& r) { r.head.velocityLow = withLow7 (r.head.velocityLow, value); });
}
uint8_t SplitGroup::velocityHigh() const { return first().head.velocityHigh & 0x7F; }
void SplitGroup::setVelocityHigh (int velocity)
{
    forEachRecord ([velocity] (VoiceSplitRecord& r)
                   { r.head.velocityHigh = withLow7 (r.head.velocityHigh, velocity); });
}

// --- Sample name ---------------------------------------------------------------------------------

juce::String SplitGroup::sampleName() const
{
    // The name bytes go through fromUTF8 with their explicit length, so a name filling the whole
    // field needs no terminator.
    const auto name = first().sampleEntry.getSampleName();
    return juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()));
}

void SplitGroup::setSampleName (const juce::String& name)
{
    // The name is cut to nameSize bytes once, outside the loop, so every record receives the same
    // bytes.
    const std::string bytes = truncateToBytes (name, R8iSampleEntry::nameSize).toStdString();
    forEachRecord ([&bytes] (VoiceSplitRecord& r) { r.sampleEntry.setSampleName (bytes); });
}

// --- Compound operations -----------------------------------------------------------------------------

bool SplitGroup::isStandardPitch() const { return pitchReferNote() == 64 && pitchSensitivity() == 100; }
void SplitGroup::setStandardPitch()
{
    setPitchReferNote (64);
    // Raw 128 is what shown 100 reads as (see sensitivityRawToShown), so isStandardPitch is true
    // after this call.
    setPitchSensitivityRaw (128);
}
bool SplitGroup::isFixedPitch() const { return pitchReferNote() == 64 && pitchSensitivity() == 0; }
void SplitGroup::setFixedPitch()
{
    // Raw 0 reads as shown 0, the value isFixedPitch tests.
    setPitchReferNote (64);
    setPitchSensitivityRaw (0);
}
void SplitGroup::setDefaultLevelAndPan()
{
    setLevel (100);
    // Pan 0 stores right 64 and left 64, on both channels of a stereo pair split between the
    // records.
    setPan (0);
}

// --- R8iInfoUse -------------------------------------------------------------------------------------

void R8iInfoUse::clearLayers()
{
    // Empties each layer's vector, releasing this object's references to the groups; the layer
    // array keeps its 40 entries.
    for (auto& layer : layers)
        layer.clear();
}

bool R8iInfoUse::hasAnySplit() const { return firstUsedLayer() >= 0; }

// Scans layers 0 upward and returns the first non-empty one; hasAnySplit relies on the -1 it
// returns when every layer is empty.
int R8iInfoUse::firstUsedLayer() const
{
    for (int i = 0; i < layerCount; ++i)
        if (!layers[static_cast<size_t> (i)].empty())
            return i;
    return -1;
}

// The same scan from layer 39 downward.
int R8iInfoUse::lastUsedLayer() const
{
    for (int i = layerCount - 1; i >= 0; --i)
        if (!layers[static_cast<size_t> (i)].empty())
            return i;
    return -1;
}

// A free-function form of R8iInfoUse::firstUsedLayer, with the same -1 for no split.
int firstUsedLayer (const R8iInfoUse& splits) { return splits.firstUsedLayer(); }
