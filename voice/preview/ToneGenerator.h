#pragma once
// The preview's tone generator, in two layers like a sound chip and its
// control program. The lower layer is a register file of 250 voice slots and
// a block renderer that turns the registers into stereo frames (sample
// playback with one resampling oscillator, a level ramp, a filter with a
// ramping cutoff and a pan pair per voice); it knows nothing of notes. The
// upper layer (parts, notes, controllers, envelopes) writes the registers.
//
// Fixed point throughout: pitch in 1/256 semitone, levels in -32,768..32,767,
// controller values 0..127 with 64 neutral for offsets, one control tick per
// 512 frames at 44.1 kHz.
//
// Not thread-safe: the owner runs every call under the voice buffer's image
// mutex, and rendering under both of its mutexes. Rendering allocates nothing.
#include "voice/preview/AudioRing.h"
#include "voice/preview/ToneGenLanes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

// Register numbers of toneGenWriteRegister.
enum ToneGenRegister : int
{
    panRegister = 0x0002,          // left level << 8 | right level
    cutoffRegister = 0x0800,       // high: cutoff
    levelRegister = 0x0801,        // high: level
    resonanceRegister = 0x0803,    // high: resonance
    cutoffRampRegister = 0x0C00,   // high: step (signed), low: target
    levelRampRegister = 0x0C01,    // high: step (signed), low: target
    smoothingRegister = 0x0C03,    // low: output smoothing
    startAddressRegister = 0x1001, // sample (value >> 4), format (value & 0x0C)
    loopStartRegister = 0x1002,    // 1/16 sample
    loopEndRegister = 0x1003,      // 1/16 sample
    stepRegister = 0x1004,         // 16.16 samples per frame
    volumeRegister = 0x1005,       // high: volume
    statusRegister = 0x3400,       // status; bits 24-27 the filter type
};

// Status bits of a slot.
constexpr uint32_t voiceOffStatus = 0x400000;  // not rendered
constexpr uint32_t fastDampStatus = 0x200000;

// Filter types of a slot (any other value is the state-variable low-pass).
enum ToneGenFilterType : int
{
    highPassFilter = 2,
    bandPassFilter = 4,
    onePoleFilter = 7,
};

// One voice slot as the block renderer sees it.
struct VoiceRegisters
{
    uint64_t position = 0; // 1/65,536 sample; the integer part indexes the pool in samples
    uint32_t format = 0;   // 0: 8-bit unsigned samples; otherwise 16-bit signed
    uint64_t loopStart = 0; // 1/16 sample
    uint64_t loopEnd = 0;   // 1/16 sample
    uint32_t step = 0;      // 16.16: 65,536 plays one stored sample per frame at 44.1 kHz
    uint32_t status = voiceOffStatus;
    int32_t volume = 0;
    int32_t level = 0;
    int32_t levelTarget = 0;
    int16_t levelStep = 0;
    int32_t cutoff = 0; // 0..32,767 = 0.0..1.0
    int32_t cutoffTarget = 0;
    int16_t cutoffStep = 0;
    int16_t resonance = 0; // damping x 16,384
    float filterState1 = 0; // low-pass state, or the previous input of the one-pole filter
    float filterState2 = 0; // band-pass state, or the previous output of the one-pole filter
    int32_t panLeft = 0;    // 0..255
    int32_t panRight = 0;
    int32_t filterType = 0;
    int16_t smoothing = 0; // x 32,768
    float smoothedOut = 0;

    bool isOn() const { return (status & voiceOffStatus) == 0; }
};

// How the block renderer runs: the scalar renderer, which is the reference,
// or a vector kernel of one instruction set, which renders exactly what the
// reference renders (voices it cannot take exactly go through the reference).
enum class ToneGenRenderPath : uint8_t
{
    scalar,
    sse41,
    avx2,
    avx512,
};

// Modulation sources (the bits of toneGenUpdateModulation).
constexpr uint32_t wheelSource = 0x10000;
constexpr uint32_t pitchBendSource = 0x20000;
constexpr uint32_t aftertouchSource = 0x40000;
constexpr uint32_t ac1Source = 0x80000;
constexpr uint32_t ac2Source = 0x100000;

// One modulation destination of a part (pitch, filter, amplitude).
struct ModulationDestination
{
    std::array<int8_t, 4> baseDepths {}; // AC1, AC2, wheel, aftertouch
    std::array<int8_t, 4> lfoDepths {};
    int8_t bendDepth = 0; // for pitch: the bend range in semitones
    int8_t bendLfoDepth = 0;
    uint16_t sources = 0; // bits 16-31 of the source mask
    int16_t base = 0;
    int16_t lfoDepth = 0;
};

enum ModulationTarget : int
{
    pitchTarget,
    filterTarget,
    amplitudeTarget,
};

// Bits of ToneGenPart::mode.
enum PartMode : uint8_t
{
    softPedalMode = 0x01,
    sustainMode = 0x02,
    scaleTuningMode = 0x04,
    velocityScalingMode = 0x08,
    drumPartMode = 0x10,
    monophonicMode = 0x40,
    portamentoMode = 0x80,
};

// One part: a MIDI-style channel with its controller state. Defaults are the
// part reset's values.
struct ToneGenPart
{
    uint8_t decayOffset = 64, releaseOffset = 64, attackOffset = 64, brightness = 64; // 75, 72, 73, 74
    uint8_t vibratoDelay = 64, vibratoRate = 64, vibratoDepth = 64, resonance = 64;   // 78, 76, 77, 71
    int16_t filterMod = 0, ampMod = 0;
    int16_t pitchMod = 0; // pitch bend included
    uint16_t portamentoSpeed = 4096;
    uint16_t volumeGain = 0;
    uint8_t expression = 127, volume = 100;
    uint8_t mode = 0; // PartMode bits
    int8_t noteShift = 0;
    int16_t fineTune = 0; // 1/256 semitone
    int16_t pan = 0;
    uint8_t chorusSend = 0, reverbSend = 40;
    uint8_t monoVelocity = 0, monoNote = 0;
    uint8_t legatoMode = 0, legatoHeld = 0;
    int16_t legatoFirstNote = 0;
    int32_t portamentoTarget = 0, portamentoCurrent = 0;
    std::array<ModulationDestination, 3> modDest {};
    uint8_t ac1 = 0, ac2 = 0, modWheel = 0, aftertouch = 0;
    uint8_t ac1Controller = 30, ac2Controller = 31;
    int16_t pitchBend = 0; // value x 4 - 32,768
    std::array<int8_t, 12> scaleTuning {};
    std::array<uint64_t, 2> heldKeys {};
    uint32_t parameterSelect = 0xFFFFFFFF; // NRPN LSB, MSB, RPN LSB, MSB
    uint8_t bankLsb = 0, bankMsb = 0;
    int8_t coarseValue = 0, fineValue = 0;
    int8_t panController = 0;
    uint8_t damperLevel = 0;
    int8_t velocityDepth = 0, velocityOffset = 0;
    uint8_t voiceReserve = 2, voiceCount = 0;
    uint8_t portamentoSource = 0;
    uint8_t keySelect = 0;
    uint8_t footValue = 0;
    uint8_t channel = 0;
    uint32_t damperOn = 0;
    uint32_t damperMaxNote = 127;
    std::array<uint8_t, 128> sostenutoNotes {};
    // Controllers 16-19, 21-23, 26 and 85: kept, not used.
    std::array<uint8_t, 9> controllerScratch {};
};

// Bits of ToneGenVoice::state (0: the voice is free).
constexpr uint32_t voicePartMask = 0x3F;
constexpr uint32_t voiceReleased = 0x40;
constexpr uint32_t voiceKeyHeld = 0x80; // with voiceReleased: being damped
constexpr uint32_t voiceNoteMask = 0x7F00;
constexpr uint32_t voiceSostenuto = 0x8000;
constexpr uint32_t voiceOneShot = 0x800000;
constexpr uint32_t voiceInvertedCutoff = 0x2000000;
constexpr uint32_t voiceKeyOffOn = 0x10000000;
constexpr uint32_t voiceKeyOffWaiting = 0x20000000;
constexpr uint32_t voiceDual = 0x40000000;

// --- Element start and note-off companions ---------------------------------------------------
constexpr uint32_t voiceKind15 = 0x1000000;
constexpr uint32_t voiceNoDrumRouting = 0x4000000;
constexpr uint32_t voiceDrumTable = 0x8000000;

// One envelope of a voice (pitch, filter, amplitude, second amplitude).
struct ToneGenEnvelope
{
    // Bit 0 active, bit 2 running, bits 3-7 the segments scaled by velocity,
    // bits 8-15 one marker bit per segment (bit 11 the hold segment ... bit 15
    // the release), bit 31 releases at note-off.
    uint32_t flags = 0;
    int16_t value = 0;
    int16_t target = 0;
    uint8_t keyRate = 64, velocityRate = 64;
    // Per-tick increment (rising), decay factor x 32,768 (falling) or ticks
    // left (hold segment).
    uint16_t rate = 0;
    // The next segment word in the element body (the image is stable while
    // the voice sounds: a changed image resets every voice).
    const uint8_t* next = nullptr;
};

// One LFO of a voice (pitch, filter, amplitude, second amplitude).
struct ToneGenLfo
{
    // Bit 0 active, bits 1-3 wave, bit 4 fade-out, bit 5 fade-out delay
    // pending, bit 6 fade-in pending, bit 7 delay pending.
    uint32_t flags = 0;
    // Bits 0-8 delay counter, 9-15 fade-out rate, 16-24 fade-out delay
    // counter, 25-31 fade-in rate.
    uint32_t timers = 0;
    uint16_t speed = 0, phase = 0;
    uint16_t amplitude = 0;
    int16_t output = 0;
};

// Pitch state of one oscillator (ordinary elements use the first).
struct ToneGenVoicePitch
{
    uint16_t current = 0, target = 0;
    int16_t offset = 0;
    uint8_t lfoDepth = 0;       // raw pitch-LFO depth, made positive
    uint8_t scaledLfoDepth = 0; // after the vibrato-depth controller
    int16_t envelopeDepth = 0;
};

// One amplitude half.
struct ToneGenVoiceAmp
{
    uint8_t lfoDepth = 0;       // raw amplitude-LFO depth, made positive
    uint8_t scaledLfoDepth = 0;
    int16_t level = 0;          // element level 1..32,767
    uint16_t lastLevel = 0;     // last level written to the ramp
};

// One voice of the upper layer; it owns register slot n of voice n.
struct ToneGenVoice
{
    static constexpr uint8_t none = 0xFF;

    uint32_t state = 0;
    uint16_t keyOffLevel = 0;
    uint8_t addressMode = 0;
    uint8_t startDelay = 0;
    // Voices of the same note that started silent; none = 0xFF.
    std::array<uint8_t, 80> companions = [] {
        std::array<uint8_t, 80> a {};
        a.fill (none);
        return a;
    }();
    std::array<ToneGenEnvelope, 4> eg {}; // pitch, filter, amplitude, second amplitude
    std::array<ToneGenLfo, 4> lfo {};     // in the same order
    std::array<ToneGenVoicePitch, 2> pitch {};
    uint16_t lastStep = 0; // last pitch value turned into the step register
    std::array<ToneGenVoiceAmp, 2> amp {};
    // Left level, right level, chorus send, reverb send (after key pan).
    uint32_t panWord = 0;
    // Byte 0 raw filter-LFO depth, 1 scaled depth, 2 cutoff offset (signed,
    // x 256), 3 filter-envelope depth (signed).
    uint32_t filterWord = 0;
    uint16_t baseCutoff = 0; // after key follow and velocity
    uint16_t lastCutoff = 0;
    uint16_t resonanceBase = 0; // before the part's resonance controller
    // The element body the voice was started from (for its envelope and LFO
    // blocks), and the velocity value g of the start.
    const uint8_t* element = nullptr;
    int16_t velocityValue = 0;
    // The key the note-dependent values follow (the selected key under key select).
    uint8_t key = 0;
    int32_t releaseModifier = 0;
    // Links in the free or the active list.
    uint8_t next = none, previous = none;
    bool linked = false; // on the active list
};

// Heads and tails of the two voice lists (none = 0xFF); the active head is the oldest voice.
struct ToneGenVoiceList
{
    uint8_t freeHead = 0, freeTail = 0, activeHead = 0, activeTail = 0;
};

// A voice started by the note being processed, with its register's status bits.
struct StartedVoice
{
    uint8_t voice = 0;
    uint32_t status = 0;
};

struct SplitMatch;
struct ElementParameters;

// A drum setup entry: 32 bytes, 64 neutral for the shaping indices.
using DrumEntry = std::array<uint8_t, 32>;
using DrumMap = std::array<DrumEntry, 64>;

// What every element of one note reads: the note word, the key (the note, or
// the selected key), the drum entry's offsets and the part's values as the
// note found them (a drum entry moves the pan and scales the sends).
struct NoteContext
{
    uint32_t noteWord = 0;
    int key = 0;
    int16_t drumPitch = 0;
    int16_t randomPitch = 0;
    int levelOffset = 0;
    int scaleTuning = 0; // offset of the note's pitch class
    int pan = 0;
    uint8_t chorusSend = 0, reverbSend = 0;
    const DrumEntry* drumEntry = nullptr; // drum parts only
};

class ToneGenerator
{
public:
    static constexpr int registerSlots = 250;
    static constexpr int voiceCount = 128;
    static constexpr int partCount = 64;
    static constexpr int tickFrames = 512;
    static constexpr int maxPassFrames = 3000;
    // The rate the tables are made for; other rates are scaled to it.
    static constexpr int engineRate = 44100;

    ToneGenerator();

    // Clears everything, switches every slot off and resets all parts.
    void toneGenInit();
    // Every voice off at once (the voice image changed); part settings stay.
    void toneGenReset();

    // --- Register file and block renderer ---------------------------------------------------

    // Writes one register of one slot; unknown numbers and slots are ignored.
    void toneGenWriteRegister (int registerNumber, int voice, uint32_t value);
    VoiceRegisters& registers (int voice) { return registerFile[(size_t) voice]; }
    const VoiceRegisters& registers (int voice) const { return registerFile[(size_t) voice]; }

    // The sample pool the voices play (valid while the owner holds the
    // sample mutex); null plays nothing.
    void setSamplePool (const uint8_t* pool, size_t bytes);
    // The voice image notes are played from (valid while the owner holds the
    // image mutex and has not seen the image change).
    void setParameterImage (const uint8_t* image, size_t bytes);
    // The device's rate. At any rate but 44.1 kHz steps are scaled by
    // 44,100 / rate and a tick lasts 512 x rate / 44,100 frames, so pitch and
    // envelope times do not change with the device.
    void setOutputRate (double rate);
    double getOutputRate() const { return outputRate; }

    // Renders `frames` frames into the buffers (overwritten), in passes of at
    // most 3,000 frames, each after the control ticks that it completes.
    void renderFrames (int frames, float* left, float* right);
    // Renders what the ring lacks of its target fill (100 to 3,000 frames,
    // nothing when it holds enough) and appends it. Returns the frames rendered.
    int toneGenRender (AudioRing& ring);
    // Advances envelopes, LFOs and glides by whole ticks.
    void toneGenControlRateUpdate (int ticks);

    // Every path, the scalar reference first.
    static constexpr std::array<ToneGenRenderPath, 4> renderPaths {
        ToneGenRenderPath::scalar, ToneGenRenderPath::sse41, ToneGenRenderPath::avx2, ToneGenRenderPath::avx512
    };
    // Whether this processor runs the path (asked once per process).
    static bool renderPathRuns (ToneGenRenderPath path);
    // The widest path this processor runs: every generator starts with it.
    static ToneGenRenderPath bestRenderPath();
    // "scalar", "sse4.1", "avx2", "avx512".
    static const char* renderPathName (ToneGenRenderPath path);
    static std::optional<ToneGenRenderPath> renderPathNamed (std::string_view name);
    // False, and the path unchanged, when this processor does not run it.
    bool setRenderPath (ToneGenRenderPath path);
    ToneGenRenderPath getRenderPath() const { return renderPath; }

    // Frames rendered since the last whole tick (0..511 at 44.1 kHz).
    int getFrameRemainder() const;
    int64_t getTicksRun() const { return ticksRun; }
    // Slots of the 128 voices that the renderer plays.
    int getSoundingSlots() const;

    // --- Parts -----------------------------------------------------------------------------

    std::array<ToneGenPart, partCount> parts;
    // Speed of the engine's modulation LFO.
    uint16_t modulationLfoSpeed = 3328;

    // Resets parts 16 x block .. 16 x block + 15.
    void toneGenResetPartBlock (int block);
    // Play mode 4 on (legato) or off (the legato phrase forgotten); either
    // releases the part's voices.
    void setLegato (int part, bool on);
    // 2 x q^2 with q = (blockVolume x volume x expression x 127) >> 21.
    static uint16_t volumeGain (int volume, int expression, int blockVolume = 127);

    // --- Voices ----------------------------------------------------------------------------

    std::array<ToneGenVoice, voiceCount> voices {};
    ToneGenVoiceList voiceList;
    int voiceCountActive = 0;
    std::array<StartedVoice, voiceCount> startedVoices {};
    int startedCount = 0;

    // A free voice for the note word (bits 16-21 the part), stealing one when
    // none is free: a damped voice, else a released one (not for a drum
    // part), else one of a part above its reserve, else the oldest. Always a voice.
    int toneGenAllocateVoice (uint32_t noteWord);
    // Moves an allocated voice to the newest end of the active list and adds it to the started list.
    void toneGenLinkVoice (int voice);
    // Back to the free list (low voices to its head, high ones to its tail), slot off at once.
    void toneGenFreeVoice (int voice);

    // --- Drum setup -----------------------------------------------------------------------

    static constexpr int drumMapCount = 32;
    std::array<DrumMap, drumMapCount> drumMaps {};
    // Parts 0..9 use maps 1..10, 16..25 maps 11..20, 32..41 maps 21..30, 57 map 31, the rest map 0.
    static int drumMapOf (int part);
    // The part's entry for the note (below 21 the first, above 84 the last).
    DrumEntry& drumEntry (int part, int note);
    void resetDrumMaps();

    // --- Notes and controllers -------------------------------------------------------------
    // Notes start and release voices; the last velocity per note of the
    // audition part is also kept.

    void toneGenNoteOnOff (int note, int velocity);
    // Every voice of the part damped and switched off at once.
    void toneGenKillPart (int part);
    // Pedals: sustain (64 and above down), sostenuto, the damper depth
    // (controller 86) and all notes off (value 0, or 3 also ending what only
    // the sustain pedal holds; other values do nothing).
    void toneGenSustain (int part, int value);
    void toneGenSostenuto (int part, int value);
    void toneGenDamper (int part, int value);
    void toneGenAllNotesOff (int part, int value);
    // The 16.16 step of a pitch value (256 a semitone, 16,384 one sample per frame).
    static uint32_t stepForPitch (int pitch);
    // A control change on the audition part (values limited to 0..127).
    void toneGenControlChange (int controller, int value);
    // Recomputes the part's pitch, amplitude and filter offsets that the
    // source bits reach.
    void toneGenUpdateModulation (uint32_t sources, int part);
    void toneGenReleaseAll (int part);

    int recordedVelocity (int note) const;       // 0 when not sounding

    // --- Controllers, parameter numbers and modulation ---------------------------------------

    // Settings a block of 16 parts shares (part parameters 64 to 67).
    struct PartBlock
    {
        uint8_t volume = 127;
        int16_t fineTune = 0; // 1/256 semitone, before doubling
        int8_t pan = 0;
        int8_t coarseTune = 0;
    };
    std::array<PartBlock, partCount / 16> partBlocks {};
    // The modulation LFO's last value (-32,767..32,767), kept by the control update.
    int16_t modulationLfoValue = 0;

    // Data entry on the audition part's selected parameter: controller 6
    // (msb) or 38.
    void toneGenParameterChange (bool msb, int value);
    // A raw LFO depth, speed or delay under the vibrato controllers 76-78
    // (64 leaves it): (c <= 64 ? x c : 64 x + (128 - x)(c - 64)) x 4 / 256.
    static int controllerScaled (int x, int c);
    // The part's gain from its volume, expression and its block's volume.
    void updateVolumeGain (int part);
    // The resonance register of a voice from its element's resonance under
    // the part's controller 71 (64 keeps it, above a floor).
    static uint32_t resonanceRegisterValue (int base, int controller);

    // --- Element start and note-off companions -------------------------------------------------
    // The engine's random value; its high 16 bits grow by 0x1279 on every
    // control update and give a drum entry's random pitch.
    uint32_t randomValue = 0;

    // --- Control rate: envelopes, LFOs, glides, start delays and the ramps ------------------

    uint16_t modulationLfoPhase = 0;
    // The factor of a falling segment over n ticks, rate^n / 32,768^(n - 1),
    // taken one tick at a time so that no power is ever formed.
    static int32_t fallingFactor (int rate, int ticks);
    // Starts segment `segment` of an envelope toward `target` from the value
    // it holds, at the rate its time, key and velocity factors and `offset` give.
    static void startEnvelopeSegment (ToneGenEnvelope& envelope, int segment, int target, int time, int offset);

private:
    // Controllers: parameter numbers and the part settings sounding voices follow.
    void nonRegisteredParameter (int part, int msb, int lsb, int value);
    void drumEntryParameter (DrumEntry& entry, int msb, int value);
    void partParameter (int parameter, int value);
    // Part fine tune, pan and note shift from the part's and its block's values.
    void setFineTune (int part, int fineTune);
    void updatePan (int part);
    void updateNoteShift (int part);
    // Controllers 76 and 77 on the part's sounding voices.
    void rescaleLfoSpeeds (int part);
    void rescaleLfoDepths (int part);

    void resetPart (int index);
    // Monophonic play: the held keys, the sounding note and legato phrases.
    void monophonicNote (int part, int note, int velocity);
    void startNote (uint32_t noteWord);
    void startElement (const NoteContext& context, const SplitMatch& split, const uint8_t* element);
    // Writes the status of every voice the note started; silent ones become companions.
    void finishStartedVoices();
    void releaseNote (int part, int note);
    // Releases a voice, then switches on or frees the key-off elements that wait for it.
    void releaseWithCompanions (int voice);
    // Controller 90's source note: its voices take the new note's pitch; nothing starts.
    void repitchPortamentoSource (int part, int note);
    // A released voice caught by the sustain pedal: its amplitude envelopes
    // step back from the release to the sustain segment.
    void recatchVoice (int voice);
    // A released voice under a new damper depth: each envelope's current
    // segment starts again with the release offset and the lengthened time.
    void restartForDamper (int voice);
    template <typename Visit> void forEachEnvelope (int voice, int first, Visit&& visit);
    // The voice's element read again from its body in the image; false when it is gone.
    bool elementOfVoice (const ToneGenVoice& voice, ElementParameters& element) const;
    void releaseVoice (int voice);
    void dampNote (int part, int note);
    // Damp: released and key-held, the level falling fast; freed at the next update.
    void fastRelease (int voice);
    void buildVoiceList();
    void unlink (int voice, uint8_t& head, uint8_t& tail);
    void dampVoice (int voice);
    int stealVoice (uint32_t noteWord);
    int reuse (int voice);

    // Control rate: envelopes and LFOs of a voice just started, pitch, cutoff
    // and levels written at once; the envelopes' release at note-off.
    void startVoiceControl (int voice, const uint8_t* element);
    void releaseEnvelopes (int voice);
    void updateVoice (int voice, int ticks);
    void writePitch (int voice, int pitch);
    void writeCutoff (int voice, int cutoff, int rampFrames);
    void writeLevel (int voice, int half, int level, int rampFrames);
    // Per voice, the element it was started from: its segment words stay
    // where the envelopes point while it sounds.
    static constexpr size_t elementBytes = 240;
    std::array<std::array<uint8_t, elementBytes>, voiceCount> voiceElements {};
    int pendingTicks = 0;

    // One pass: voices that would read outside the pool are switched off,
    // the others rendered and mixed in voice order.
    void renderPass (int frames, float* left, float* right);
    void renderPassScalar (int frames, float* left, float* right);
    void renderPassLanes (int frames, float* left, float* right);
    // Whether a slot plays in this pass; one that would read outside the pool is switched off.
    bool playsThisPass (VoiceRegisters& voice) const;
    bool playsInsidePool (const VoiceRegisters& voice) const;

    ToneGenRenderPath renderPath = bestRenderPath();
    // The vector kernels' lanes, made once: a pass allocates nothing.
    std::unique_ptr<tonegen::LaneState> lanes = std::make_unique<tonegen::LaneState>();

    std::array<VoiceRegisters, registerSlots> registerFile {};
    const uint8_t* pool = nullptr;
    size_t poolBytes = 0;
    const uint8_t* image = nullptr;
    size_t imageBytes = 0;

    double outputRate = engineRate;
    uint32_t stepScale = 65536; // 16.16: 44,100 / rate
    int32_t tickRate = engineRate;
    // Frames x 44,100 since the last tick; a tick is 512 x rate of these.
    int64_t tickRemainder = 0;
    int64_t ticksRun = 0;

    std::array<int16_t, 128> noteVelocities {};
};
