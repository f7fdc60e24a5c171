#pragma once
// The open voice or drum kit: its common settings, its splits in 40 layers
// (one set for a voice, one per key for a kit), the samples they play (in a
// VoiceBuffer) and the digest of the file bytes last opened or saved,
// against which unsaved changes are found.
//
// CurrentVoice is the one voice edited on the Voice page, with its audition
// state and its two listener lists; the conversion, the release export and
// the voice-file worker make VoiceManager objects of their own.
//
// Threads: a VoiceManager is used by one thread at a time (the message
// thread, or the voice-file worker while the Voice page waits for it). The
// render thread only reads the VoiceBuffer. The writers and isModified read
// the sample pool in pieces, each under its own short hold of sampleMutex;
// the pool changes only on the model's own thread, so the pieces stay
// consistent between holds.
#include "voice/model/QRN_Parameter_R8.h"
#include "voice/model/SplitGroup.h"
#include "voice/model/VoiceBuffer.h"
#include "voice/model/VoiceCommonBlock.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
class MidiMessage;
}

// Told about the parameter image and the audition notes. Calls may come from
// a worker thread; an implementation moves them to the message thread.
class GeneratorDelegate
{
public:
    virtual ~GeneratorDelegate() = default;
    virtual void generatorChanged() {}
    virtual void generatorNoteOn (int /*key*/, int /*velocity*/) {}
    virtual void generatorNoteOff (int /*key*/) {}
};

// Told that the audition velocity changed (read it from CurrentVoice).
class RealTimeVelDelegate
{
public:
    virtual ~RealTimeVelDelegate() = default;
    virtual void realTimeVelocityChanged() {}
};

// Why a voice or kit file did not open, as far as its header and sample
// section tell: unreadable (missing or empty), not of the kind its extension
// names, written by a newer version, cut short, or otherwise damaged.
enum class VoiceFileProblem
{
    unreadable,
    notThisKind,
    newerVersion,
    cutShort,
    damaged
};
VoiceFileProblem findVoiceFileProblem (const juce::String& path);

class VoiceManager
{
public:
    static constexpr int keyCount = 128;

    // Result codes of the voice readers.
    enum ReadResult
    {
        readOk = 0,
        readFailed = -1,
        readNotDrumKey = -2 // read into a kit: the splits cannot be a drum key
    };

    // 128 empty kit keys, no saved image, then resetVoice.
    VoiceManager (bool isDrumKit, bool isVariant, bool clearSamples, std::shared_ptr<VoiceBuffer> buffer);
    virtual ~VoiceManager();
    VoiceManager (const VoiceManager&) = delete;
    VoiceManager& operator= (const VoiceManager&) = delete;

    std::shared_ptr<VoiceBuffer> buffer;
    uint8_t isVariant = 0; // ".vpi" or ".kpt"
    uint8_t isDrumKit = 0;
    uint8_t selectedDrumNote = 1; // the kit key the pages work on
    VoiceCommonBlock common;
    std::shared_ptr<R8iInfoUse> voiceSplits;
    std::array<std::shared_ptr<DrumNoteDataUse>, keyCount> drumNotes;
    // MD5 text of the file bytes last opened, saved or reset to. (Only this
    // digest is kept, not a second copy of the bytes.)
    std::string savedDigest;

    // --- Document state -----------------------------------------------------
    // An empty document of that kind (the parameter image emptied).
    void newVoice (bool isDrumKit, bool isVariant, bool clearSamples);
    // newVoice, then its serialised form becomes the saved state.
    void resetVoice (bool isDrumKit, bool isVariant, bool clearSamples);
    // The MD5 of the serialised form differs from the saved one.
    bool isModified() const;
    // These file bytes (just opened) become the saved state; no bytes (a
    // failed open) make the document count as modified.
    void setSavedState (const uint8_t* bytes, size_t size);
    // ".kpt", ".kit", ".vpi" or ".voi".
    juce::String fileExtension() const;

    // --- Split sets -----------------------------------------------------------
    // The set the pages edit: the selected key's of a kit, else voiceSplits.
    std::shared_ptr<R8iInfoUse> currentSplits() const;
    // The set that is played: voiceSplits itself for a voice; for a kit a new
    // set holding a copy of every key's splits, each limited to its key.
    std::shared_ptr<R8iInfoUse> playableSplits() const;

    // --- Root note of a split (from the pitch offset and the sample's rate) ------
    uint8_t splitRootNote (const SplitGroup& split) const;
    uint8_t recordRootNote (const VoiceSplitRecord& record) const;
    void setSplitRootNote (SplitGroup& split, int root) const;
    void setRecordRootNote (VoiceSplitRecord& record, int root) const;

    // --- Files (".voi", ".vpi", ".kit", ".kpt") -----------------------------------
    // The file bytes of the document in its own kind.
    std::vector<uint8_t> serialize() const;
    std::vector<uint8_t> writeVoi (const R8iInfoUse& splits, const VoiceCommonBlock& block) const;
    std::vector<uint8_t> writeVpi (const R8iInfoUse& splits, const VoiceCommonBlock& block) const;
    std::vector<uint8_t> writeKit (const VoiceCommonBlock& block) const;
    std::vector<uint8_t> writeKpt (const VoiceCommonBlock& block) const;
    // Writes the document through a temporary file beside the target that is
    // renamed over it: a failed save leaves an existing file as it was. On
    // success the written bytes become the saved state. The bytes go to the
    // file piece by piece; the document is never held twice in memory.
    bool saveToFile (const juce::String& path);
    // One kit key's splits as a ".vpi" (variant) or ".voi" with the kit's common block.
    bool saveDrumNoteAsVoice (int key, const juce::String& path) const;
    // Writes the document as saveToFile does (temporary file and rename,
    // streamed), but leaves the saved state alone and takes no digest: for
    // models built only to be written out, such as converted voices.
    bool writeToFile (const juce::String& path) const;

    // The readers leave the model as it was when they fail; samples they
    // stored before failing stay in the buffer (unused, never written).
    // ".voi" / ".vpi": readOk, readFailed, or readNotDrumKey in a kit model.
    int readVoiFromBytes (const uint8_t* bytes, size_t size, bool readCommon, bool reuseSamples);
    int readVpiFromBytes (const uint8_t* bytes, size_t size, bool readCommon, bool reuseSamples);
    // ".kit" / ".kpt".
    bool readKitFromBytes (const uint8_t* bytes, size_t size, bool reuseSamples);
    bool readKptFromBytes (const uint8_t* bytes, size_t size, bool reuseSamples);
    // An embedded instrument image with its sample-index table, from at most
    // `remaining` bytes at `position`; `map` turns file sample indices into
    // buffer indices. Null when the image is faulty; else `position` is moved
    // past the table.
    std::shared_ptr<R8iInfoUse> parseInstrumentImage (int bankCount, const uint8_t* bytes, size_t& position,
                                                      size_t remaining, const std::vector<int32_t>& map) const;

    // --- Open and import ----------------------------------------------------------
    // Opens a voice or kit file by its extension (".voi", ".kit", ".vpi",
    // ".kpt", any case). The file is parsed into a fresh model that replaces
    // this document only when it was read completely; its bytes then become
    // the saved state. On failure (another extension, an unreadable or faulty
    // file) this document, its samples and its saved state stay as they were.
    bool openFile (const juce::String& path);
    // The same for file bytes already in memory, each of its own kind.
    bool openVoiBytes (const uint8_t* bytes, size_t size);
    bool openVpiBytes (const uint8_t* bytes, size_t size);
    bool openKitBytes (const uint8_t* bytes, size_t size);
    bool openKptBytes (const uint8_t* bytes, size_t size);

    // Reads a ".voi" or ".vpi" file into one key of this kit (its common block
    // is not taken; identical samples are shared). 0 done; -1 not read (other
    // extension, key outside 0..127, not a kit, faulty file); -2 the file's
    // splits do not suit a drum key. On failure the key keeps its splits.
    int importVoiceIntoDrumNote (int key, const juce::String& path);
    int importVoiIntoDrumNote (int key, const uint8_t* bytes, size_t size);
    int importVpiIntoDrumNote (int key, const uint8_t* bytes, size_t size);

    // Result codes of the WAV import.
    enum WaveImportCode
    {
        waveAdded = 0,
        waveNoFreeRange = -1,   // no layer of the current splits has a free key range
        waveStoreFailed = -2,   // a sample could not be stored
        waveNotPcm = -3,        // not a valid PCM WAV file of one or two channels
        waveNot16Bit = -4,
        waveUnreadable = -5
    };
    // Adds a 16-bit WAV file as a new split in the first layer of the current
    // splits that has a free key range (layers 0..19 in kit form, else 0..39),
    // filling that range. keyOffClear 1 leaves the key-off flag clear. The
    // split's layer and its position in the layer are handed back.
    int addWaveFileAsSplit (const juce::String& path, int keyOffClear, bool kitForm, int& layer, int& position);
    int addWaveSplit (const uint8_t* bytes, size_t size, const juce::String& sampleName, int keyOffClear,
                      bool kitForm, int& layer, int& position);
    // The loop of a WAV sample: the file's own loop, or else the silent frames
    // the import appended; the root note (64 in a kit, else the file's).
    void applyWaveLoop (VoiceSplitRecord& record, const WaveLoopInfo& loop) const;

    // --- Keyboard messages (each sent only while a keyboard is linked) ------------
    // Insertion effect, EQ type and parameters, reverb and chorus levels.
    void sendCommonToDevice() const;
    // Common reverb (chorus) level scaled by the send of the first played record.
    void sendReverbLevel() const;
    void sendChorusLevel() const;

protected:
    int readVoice (const uint8_t* bytes, size_t size, bool variant, bool readCommon, bool reuseSamples);
    bool readKit (const uint8_t* bytes, size_t size, bool variant, bool reuseSamples);
    std::vector<uint8_t> writeVoice (const R8iInfoUse& splits, const VoiceCommonBlock& block, bool variant) const;
    std::vector<uint8_t> writeKitFile (const VoiceCommonBlock& block, bool variant) const;
};

// The one voice of the Voice page, with its audition state and listeners.
class CurrentVoice : public VoiceManager
{
public:
    // An empty voice on that buffer, samples cleared.
    explicit CurrentVoice (std::shared_ptr<VoiceBuffer> sharedBuffer);
    ~CurrentVoice() override;

    std::array<uint8_t, keyCount> soundingNotes; // per pressed key the note sounding; 0xFF none
    uint8_t panelSustainOn = 0;
    uint8_t pedalState = 0; // 0 up, 1 fully down, 2 half down
    uint8_t auditionVelocity = 100;
    uint8_t previewStarted = 0;

    // Listener lists: a listener is added once, called in the order added,
    // and removes itself before it is destroyed. Adding, removing and calling
    // may happen on different threads; a removal waits for calls under way.
    void addGeneratorDelegate (GeneratorDelegate* d);
    void removeGeneratorDelegate (GeneratorDelegate* d);
    void addRealTimeVelDelegate (RealTimeVelDelegate* d);
    void removeRealTimeVelDelegate (RealTimeVelDelegate* d);

    void notifyGeneratorChanged();
    void notifyGeneratorNoteOn (int key, int velocity);
    void notifyGeneratorNoteOff (int key);
    void notifyRealTimeVelocityChanged();

    // Stores a different velocity and, with notify, tells the velocity listeners.
    void setAuditionVelocity (int velocity, bool notify);

    // --- Audition (message thread) ------------------------------------------------
    // A key of the on-screen or external keyboard, 0..127: velocity > 0 starts
    // the key's note (the key moved by the right octave, folded into 1..127)
    // unless the key already sounds; velocity <= 0 releases the note the key
    // started. setVelocity makes the velocity the audition velocity.
    void playAuditionKey (int key, int velocity, bool setVelocity);
    void startAuditionNote (int note, int velocity);
    void releaseAuditionNote (int note);
    bool isNoteSounding (int key) const;
    // Releases every key still held (the Voice page, when it is left).
    void releaseAllAuditionKeys();
    // A message from the keyboard: notes, modulation wheel, pitch bend and the
    // keyboard's sustain report; anything else, and any message too short for
    // what its status byte announces, is ignored.
    void handleAuditionMidi (const juce::MidiMessage& message);
    void handleAuditionMidi (const uint8_t* bytes, size_t size);
    // The keyboard's sustain state: the panel switch (panelFlag != 0, value != 0
    // on) or the pedal (value 0 up, 127 down, else half down). The engine gets
    // controller 86 when the sustain value changes.
    void setSustainState (int panelFlag, int value);
    // The value controller 86 carries for the current sustain state.
    uint8_t sustainValue() const;
    // Stops the preview engine's render thread (at most 2,000 ms).
    void stopPreviewEngine();

private:
    juce::ListenerList<GeneratorDelegate, juce::Array<GeneratorDelegate*, juce::CriticalSection>>
        generatorDelegates;
    juce::ListenerList<RealTimeVelDelegate, juce::Array<RealTimeVelDelegate*, juce::CriticalSection>>
        realTimeVelDelegates;
};

// The current voice, created with the shared VoiceBuffer (alignment 32) on first use.
CurrentVoice* getCurrentVoice();
// The shared VoiceBuffer; empty before getCurrentVoice and after deleteCurrentVoice.
std::shared_ptr<VoiceBuffer> getSharedVoiceBuffer();
// Deletes the current voice and lets go of the shared buffer. Whatever reads
// the buffer on another thread (the preview engine) must be gone first:
// shutdownVoiceServices (voice/preview/VoiceAudition.h) keeps that order.
void deleteCurrentVoice();

// --- Key ranges and imports ------------------------------------------------------------

// The first free key range of a layer's splits, in stored key form: the gaps
// (keyHigh of the split before or 0, keyLow of the split after or 127) in
// position order. Returns the position a split placed there takes, -1 when
// there is no gap.
int firstFreeKeyRange (const std::vector<std::shared_ptr<SplitGroup>>& layer, int& low, int& high);
// The position of the first gap that holds low..high; with allowShift, else
// the range is moved into the nearest gap wide enough for it (low and high
// moved with it). -1 when nothing fits.
int findFreeKeyRanges (const std::vector<std::shared_ptr<SplitGroup>>& layer, int& low, int& high, bool allowShift);

// Stores every sample of source into target (identical samples shared) and
// renumbers the records of splits to the new indices. True when source and
// target are one buffer; false, with splits unchanged, when a record names no
// sample of source or a store fails.
bool copySamplesToVoiceBuffer (R8iInfoUse& splits, const VoiceBuffer& source, VoiceBuffer& target);

// Takes one split of a sound-bank instrument into the layers, repairing what
// the engine cannot play (a line for each repair in warnings) or refusing it
// (a line in errors, false, nothing changed). kitForm: a drum key's split.
bool importBankSplit (const InstrumentSplitRecord& bankRecord, bool kitForm, VoiceBuffer& target,
                      R8iInfoUse& targetLayers, std::vector<std::string>& errors,
                      std::vector<std::string>& warnings);

// --- Parameter image --------------------------------------------------------------

// Rebuilds the parameter image of the played splits and hands it to the
// buffer, which keeps it only when it differs; when the buffer's changed flag
// is then set every generator listener hears generatorChanged.
void commitVoiceToBuffer (CurrentVoice& voice);
inline void commitVoiceToBuffer (CurrentVoice* voice)
{
    if (voice != nullptr)
        commitVoiceToBuffer (*voice);
}

// Copies of the records of a split set: the splits taken from a bank first,
// then the others, each pass in layer order. The played form leaves out the
// excluded splits.
std::vector<VoiceSplitRecord> gatherSplitRecords (const R8iInfoUse& splits, bool playedForm);
void gatherSplitRecords (const R8iInfoUse& splits, std::vector<VoiceSplitRecord>& out, bool playedForm);

// Where a record's sample lies (in the pool, or in a file's sample data) and its form.
struct VoiceSampleEntry
{
    uint32_t offset = 0;
    uint32_t byteLength = 0;
    uint32_t sampleRate = 0;
    uint32_t kind = 0; // bit width
};

// The parameter block of the records, each record's sample described by the
// entry its sampleIndex names. Records whose sample is neither 8- nor 16-bit
// are left out.
QRN_Parameter_R8 recordsToParameterBlock (const std::vector<VoiceSplitRecord>& records,
                                          const std::vector<VoiceSampleEntry>& sampleEntries, uint8_t repeat);
// recordsToParameterBlock over the played records with the buffer's samples.
QRN_Parameter_R8 buildInstrumentImage (const R8iInfoUse& splits, const VoiceBuffer& samples);
// The saved records appended to parameterBlock, their samples given as
// QRN_Sample objects (by sample index) laid out by the caller.
void exportSplitsToParameterBlock (const R8iInfoUse& splits, QRN_Parameter_R8& parameterBlock,
                                   const std::vector<std::shared_ptr<QRN_Sample>>& sampleList);

// The sample indices (>= 0) the records use, ascending, each once.
std::vector<int32_t> usedSampleIndices (const std::vector<VoiceSplitRecord>& records);

// The splits of a drum key: at least one split, layers 20..39 empty, at most
// one split per layer, each spanning keys 0..127 with key-off clear and equal
// amplitude-EG sustain and release times.
bool isValidDrumNoteSplits (const R8iInfoUse& splits);

// Root note and pitch offset, relative to 44,100 Hz (a 44,100 Hz sample with
// root 64 has offset 0).
uint8_t rootFromPitchOffset (double rate, int coarse, int fine);
struct PitchOffset
{
    int8_t coarse = 0; // semitones
    uint8_t fine = 0;  // 1/128 semitone, 0..127
};
PitchOffset pitchOffsetFromRoot (int root, double rate);
