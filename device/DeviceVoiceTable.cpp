#include "device/DeviceVoiceTable.h"

#include "device/VoiceTableFormat.h"

#include <algorithm>

namespace
{
DeviceVoiceTable* instance = nullptr;

const std::shared_ptr<const VoiceTableLists>& emptyLists()
{
    static const auto empty = std::make_shared<const VoiceTableLists>();
    return empty;
}

VoiceInfoPtr firstWithKey (const VoiceCategoryList& categories, const VoiceKey& key)
{
    for (const auto& category : categories)
        for (const auto& voice : category.voices)
            if (voice != nullptr && voice->key() == key)
                return voice;
    return nullptr;
}

// Every given event whose number the candidate also has carries the same data as
// the candidate's first event of that number.
bool compatible (const VoiceSetupEvents& candidate, const VoiceSetupEvents& given)
{
    for (const auto& event : given.events)
        if (const auto* own = candidate.find (event.number))
            if (own->data != event.data)
                return false;
    return true;
}
} // namespace

DeviceVoiceTable* DeviceVoiceTable::getInstance()
{
    if (instance == nullptr)
        instance = new DeviceVoiceTable();
    return instance;
}

void DeviceVoiceTable::deleteInstance()
{
    if (instance != nullptr)
        instance->clear();
    delete instance;
    instance = nullptr;
}

DeviceVoiceTable::DeviceVoiceTable() : lists (emptyLists()) {}

bool DeviceVoiceTable::load (const std::vector<juce::uint8>& voiceInfo, const std::vector<juce::uint8>& englishNames,
                             const std::vector<juce::uint8>& chineseNames,
                             const std::vector<juce::uint8>& expansionInfo,
                             const std::vector<juce::uint8>& expansionNames)
{
    auto fresh = std::make_shared<VoiceTableLists>();
    if (! readVoiceTable (voiceInfo, englishNames, chineseNames, fresh->presetCategories, fresh->gm2Categories,
                          fresh->megaCategories))
        return false;
    if (! readExpansionVoiceTable (expansionInfo, expansionNames, fresh->expansionCategories))
        return false;
    swapLists (std::move (fresh));
    return true;
}

void DeviceVoiceTable::swapLists (std::shared_ptr<const VoiceTableLists> newLists)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lists.swap (newLists);
    }
    // The old lists go here, outside the lock, unless a reader still holds them.
}

void DeviceVoiceTable::setDeviceName (const juce::String& name)
{
    const auto value = name.isEmpty() ? juce::String ("Uninitialized-Device") : name;
    const std::lock_guard<std::mutex> lock (mutex);
    deviceName = value;
}

juce::String DeviceVoiceTable::getDeviceName() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return deviceName;
}

std::shared_ptr<const VoiceTableLists> DeviceVoiceTable::getLists() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return lists;
}

void DeviceVoiceTable::clear()
{
    swapLists (emptyLists());
    const std::lock_guard<std::mutex> lock (mutex);
    deviceName = {};
}

VoiceInfoPtr DeviceVoiceTable::findVoices (const VoiceKey& key) const { return findVoices (*getLists(), key); }

VoiceInfoPtr DeviceVoiceTable::findPresetVoices (const VoiceKey& key) const
{
    return nearestPresetVoice (*getLists(), key);
}

VoiceInfoPtr DeviceVoiceTable::findVoice (const VoiceKey& key, const VoiceSetupEvents& events, SetupSide side) const
{
    return findVoice (*getLists(), key, events, side);
}

VoiceInfoPtr DeviceVoiceTable::findVoices (const VoiceTableLists& lists, const VoiceKey& key)
{
    // A list that holds the key itself answers it; a drum bank of other
    // instruments is asked for in the keyboard's bank of kits next.
    for (const auto& wanted : { key, key.inKeyboardKitBank() })
        for (const auto* bank : { &lists.presetCategories, &lists.megaCategories, &lists.gm2Categories,
                                  &lists.expansionCategories })
            if (auto voice = firstWithKey (*bank, wanted))
                return voice;
    return nearestPresetVoice (lists, key);
}

namespace
{
// Among voices sorted by key: the one with the key, else the one of the same
// program with the highest bank below it, else the lowest above it.
VoiceInfoPtr nearestOfProgram (const std::vector<VoiceInfoPtr>& sorted, const VoiceKey& key)
{
    VoiceInfoPtr latestSeen, bestLower;
    for (const auto& voice : sorted)
    {
        if (voice->program > key.program)
            break;
        if (voice->program != key.program)
            continue;
        latestSeen = voice;
        const auto bank = voice->key().bankNumber();
        if (key.bankNumber() < bank)
            break;
        if (key.bankNumber() == bank)
            return voice;
        bestLower = voice;
    }
    return bestLower != nullptr ? bestLower : latestSeen;
}
} // namespace

VoiceInfoPtr DeviceVoiceTable::nearestPresetVoice (const VoiceTableLists& lists, const VoiceKey& requested)
{
    std::vector<VoiceInfoPtr> presets;
    for (const auto& category : lists.presetCategories)
        for (const auto& voice : category.voices)
            if (voice != nullptr)
                presets.push_back (voice);

    // A kit asked for in another instrument's drum bank is a kit of this one,
    // unless this keyboard has voices in that bank itself.
    const bool bankOfThisKeyboard = std::any_of (presets.begin(), presets.end(), [&requested] (const VoiceInfoPtr& v) {
        return v->bankMsb == requested.msb;
    });
    const auto key = bankOfThisKeyboard ? requested : requested.inKeyboardKitBank();

    // A request in a bank of drum kits asks for a kit, any other for a voice:
    // the kits sort ahead of the voices of their programs (their bank is
    // lower), and a part asking for bank 0 must not get one.
    const bool drumRequest = std::any_of (presets.begin(), presets.end(), [&key] (const VoiceInfoPtr& v) {
        return v->isDrumKit() && v->bankMsb == key.msb;
    });
    std::vector<VoiceInfoPtr> sorted;
    std::copy_if (presets.begin(), presets.end(), std::back_inserter (sorted),
                  [drumRequest] (const VoiceInfoPtr& v) { return v->isDrumKit() == drumRequest; });
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const VoiceInfoPtr& a, const VoiceInfoPtr& b) { return a->key() < b->key(); });

    if (auto voice = nearestOfProgram (sorted, key); voice != nullptr || ! drumRequest)
        return voice;
    // Kits exist for a few programs only; the others play the kit of the
    // nearest program below, as the sound set's keyboards do.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        if ((*it)->program < key.program)
            return nearestOfProgram (sorted, { key.msb, key.lsb, (*it)->program });
    return nullptr;
}

VoiceInfoPtr DeviceVoiceTable::findVoice (const VoiceTableLists& lists, const VoiceKey& key,
                                          const VoiceSetupEvents& events, SetupSide side)
{
    if (auto voice = firstWithKey (lists.expansionCategories, key))
        return voice;

    auto preset = nearestPresetVoice (lists, key);
    if (preset == nullptr)
        return nullptr;

    std::vector<VoiceInfoPtr> candidates { preset };
    for (const auto& category : lists.presetCategories)
        for (const auto& voice : category.alternateVoices)
            if (voice != nullptr && voice->key() == preset->key())
                candidates.push_back (voice);

    for (const auto& candidate : candidates)
        if (compatible (side == SetupSide::right ? candidate->rightSetup : candidate->leftSetup, events))
            return candidate;
    return preset;
}
