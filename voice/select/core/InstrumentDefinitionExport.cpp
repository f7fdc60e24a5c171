/*
 * Builds the two UTF-8 export texts from the voice lists and finds the names a Windows code page
 * would lose. Both builders pass every name through exportLineName. forEachWrittenName walks the
 * lists the same way each builder does, so exportNamesOutsideCodePages tests exactly the strings a
 * text holds. The instrument definition comes from two writeBanks passes, each filling the
 * patch-name section and the instrument section side by side. The patch-name script is a single
 * walk over the Preset, Mega and expansion lists. Every line ends in CR LF.
 */
#include "voice/select/core/InstrumentDefinitionExport.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <functional>
#include <set>

namespace
{
// Opens each of the instrument definition's two sections: a semicolon, a blank and 70 dashes.
const std::string separator = "; " + std::string (70, '-');

// One voice list and the text put before each voice ID in its patch lines, e.g. "KVD-" for the
// Mega list.
struct PrefixedGroups
{
    const VoiceCategoryList* groups;
    const char* prefix;
};

// The voices a bank number can name: both bank bytes below 128.
bool hasBankNumber (const VoiceInfo& voice) { return voice.bankMsb < 128 && voice.bankLsb < 128; }

const juce::String& voiceName (const VoiceInfo& voice, bool chinese)
{
    return chinese ? voice.names.chineseFull : voice.names.englishFull;
}

const juce::String& groupName (const VoiceNameRecord& group, bool chinese)
{
    return chinese ? group.chineseName : group.englishName;
}

// A group whose voice slots are all null, or that has none, is left out of the patch-name script
// and of the name check.
bool hasVoices (const VoiceNameRecord& group)
{
    return std::any_of (group.voices.begin(), group.voices.end(), [] (const auto& v) { return v != nullptr; });
}

// One pass of the instrument definition: a section per bank number in use, in
// ascending order; within a section the lines keep the order of the working list
// and of each group's voices (so the stable sort below).
void writeBanks (std::string& text, std::string& instrument, const std::vector<PrefixedGroups>& working,
                 const std::string& device, const std::string& bankWord, bool chinese)
{
    // The patch lines in list order, all in one buffer, then sorted by bank.
    struct PatchLine
    {
        int bank;
        size_t from, length;
    };
    std::string buffer;
    std::vector<PatchLine> lines;
    // Voices with a bank byte of 128 or more are skipped. Example: program 3, prefix "KVD-", ID 12
    // and name "Piano" give "3=[KVD-12] Piano" and CR LF. Only the line's offset and length go
    // into lines, so the sort moves small records.
    for (const auto& [groups, prefix] : working)
        for (const auto& group : *groups)
            for (const auto& voice : group.voices)
                if (voice != nullptr && hasBankNumber (*voice))
                {
                    const auto from = buffer.size();
                    buffer += std::to_string (voice->program) + "=[" + prefix + std::to_string (voice->id) + "] "
                              + exportLineName (voiceName (*voice, chinese)) + "\r\n";
                    lines.push_back ({ voice->key().bankNumber(), from, buffer.size() - from });
                }
    // Stable, so lines of the same bank keep list order; a plain sort could shuffle them.
    std::stable_sort (lines.begin(), lines.end(), [] (const auto& a, const auto& b) { return a.bank < b.bank; });

    // Header and closing blank lines of a section: at most this long.
    const size_t sectionSize = device.size() + bankWord.size() + 12;
    // Room for the current text, every patch line, and one section frame per distinct bank; a bank
    // counts where it changes in the sorted list.
    size_t size = text.size() + buffer.size();
    for (size_t i = 0; i < lines.size(); ++i)
        size += i == 0 || lines[i].bank != lines[i - 1].bank ? sectionSize : 0;
    text.reserve (size);

    // Each turn writes one section and adds the matching Patch line to the instrument text. With
    // device "X" and bank 5 these are "[X Bank #5]" and "Patch[5]=X Bank #5".
    for (size_t i = 0; i < lines.size();)
    {
        const auto bank = std::to_string (lines[i].bank);
        const auto title = device + bankWord + bank;
        text += "[" + title + "]\r\n";
        instrument += "Patch[" + bank + "]=" + title + "\r\n";
        const int current = lines[i].bank;
        for (; i < lines.size() && lines[i].bank == current; ++i)
            text.append (buffer, lines[i].from, lines[i].length);
        text += "\r\n\r\n";
    }
}

std::vector<PrefixedGroups> ordinaryLists (const VoiceTableLists& lists)
{
    // This order is the order of the lines within a bank, since the sort is stable.
    return { { &lists.presetCategories, "" }, { &lists.megaCategories, "KVD-" }, { &lists.expansionCategories, "EXP-" } };
}

// Calls add for each name a text writes, in the order it writes them (the
// instrument definition's voices in list order rather than bank order).
void forEachWrittenName (const VoiceTableLists& lists, const juce::String& deviceName, bool chinese,
                         bool patchNameScript, const std::function<void (const juce::String&)>& add)
{
    add (deviceName);
    // The script writes group names and every non-null voice, with no GM2 list and no bank-byte
    // filter, as buildPatchNameScript does.
    if (patchNameScript)
    {
        for (const auto* groups : { &lists.presetCategories, &lists.megaCategories, &lists.expansionCategories })
            for (const auto& group : *groups)
            {
                if (! hasVoices (group))
                    continue;
                add (groupName (group, chinese));
                for (const auto& voice : group.voices)
                    if (voice != nullptr)
                        add (voiceName (*voice, chinese));
            }
        return;
    }
    // The instrument definition writes only voice names, GM2 included, and only those with both
    // bank bytes below 128, as writeBanks does.
    for (const auto* groups : { &lists.presetCategories, &lists.megaCategories, &lists.expansionCategories,
                                &lists.gm2Categories })
        for (const auto& group : *groups)
            for (const auto& voice : group.voices)
                if (voice != nullptr && hasBankNumber (*voice))
                    add (voiceName (*voice, chinese));
}

bool survivesCodePage (const std::string& text, int codePage)
{
    // A character the code page cannot hold does not come back unchanged, so the comparison fails.
    return codePageToUtf8 (utf8ToCodePage (text, codePage), codePage) == text;
}
} // namespace

std::string exportLineName (const juce::String& name)
{
    auto text = sanitiseUtf8 (std::string_view (name.toRawUTF8(), name.getNumBytesAsUTF8()));
    // Works byte by byte. UTF-8 lead and continuation bytes are 0x80 or above and stay as they
    // are; only ASCII control bytes, DEL and square brackets change.
    for (auto& c : text)
    {
        if ((unsigned char) c < 0x20 || c == 0x7F)
            c = ' ';
        else if (c == '[')
            c = '(';
        else if (c == ']')
            c = ')';
    }
    return text;
}

std::string buildInstrumentDefinition (const VoiceTableLists& lists, const juce::String& deviceName, bool chinese)
{
    const auto device = exportLineName (deviceName);
    std::string text = "\r\n" + separator + "\r\n.Patch Names\r\n\r\n";
    std::string instruments = "\r\n[" + device + "]\r\n";

    // Preset, Mega and expansion voices share the plain instrument's sections. The second pass
    // gives GM2 its own " GM Bank " sections and its own instrument, whose Patch lines follow the
    // "[device GM2]" header.
    writeBanks (text, instruments, ordinaryLists (lists), device, " Bank #", chinese);
    instruments += "\r\n[" + device + " GM2]\r\n";
    writeBanks (text, instruments, { { &lists.gm2Categories, "GM-" } }, device, " GM Bank ", chinese);

    text += "\r\n" + separator + "\r\n.Instrument Definitions\r\n\r\n";
    text += instruments;
    return text;
}

std::string buildPatchNameScript (const VoiceTableLists& lists, const juce::String& deviceName, bool chinese)
{
    const auto device = exportLineName (deviceName);
    std::string text = "[cubase parse file]\r\n[parser version 0001]\r\n[comment]\r\n\r\n"
                       "[device manufacturer]\tTIRVOS\r\n";
    text += "[device name]\t" + device + "\r\n";
    text += "[script name]\t" + device + "\r\n";
    text += "[script version] Version 1.00";
    text += "\r\n\r\n[define patchnames]\r\n";

    const std::pair<const VoiceCategoryList*, const char*> modes[] = {
        { &lists.presetCategories, "Preset" }, { &lists.megaCategories, "Mega" }, { &lists.expansionCategories, "Exp" }
    };
    for (const auto& [groups, mode] : modes)
    {
        // A mode line is written even when its list has no voices; only empty groups are skipped.
        // Unlike the instrument definition, no voice is dropped for a bank byte of 128 or more.
        text += std::string ("[mode]\t") + mode + " Patches\r\n";
        for (const auto& group : *groups)
        {
            if (! hasVoices (group))
                continue;
            text += "[g1]\t\t" + exportLineName (groupName (group, chinese)) + "\r\n";
            for (const auto& voice : group.voices)
                if (voice != nullptr)
                    text += "[p2," + std::to_string (voice->program) + "," + std::to_string (voice->bankMsb) + ","
                            + std::to_string (voice->bankLsb) + "]\t\t\t" + exportLineName (voiceName (*voice, chinese))
                            + "\r\n";
        }
    }
    text += "\r\n\r\n[end]";
    return text;
}

std::string buildInstrumentDefinition (int languageFlag)
{
    const auto* table = DeviceVoiceTable::getInstance();
    return buildInstrumentDefinition (*table->getLists(), table->getDeviceName(), languageFlag != 0);
}

std::string buildPatchNameScript (int languageFlag)
{
    const auto* table = DeviceVoiceTable::getInstance();
    return buildPatchNameScript (*table->getLists(), table->getDeviceName(), languageFlag != 0);
}

std::vector<std::string> exportNamesOutsideCodePages (const VoiceTableLists& lists, const juce::String& deviceName,
                                                      bool patchNameScript)
{
    std::vector<std::string> lost;
    std::set<std::string> seen;
    for (const bool chinese : { false, true })
    {
        const int codePage = windowsCodePageForLanguage (chinese ? 2 : 1);
        std::vector<std::string> names;
        std::string all;
        forEachWrittenName (lists, deviceName, chinese, patchNameScript, [&] (const juce::String& name) {
            names.push_back (exportLineName (name));
            all += names.back() + "\n";
        });
        // One conversion settles the usual case where every name fits.
        if (survivesCodePage (all, codePage))
            continue;
        // Each name is tried alone only when the joined text fails. seen lists a name only once,
        // even when it fails in both passes or is written twice; the first failure fixes its
        // place.
        for (const auto& name : names)
            if (! survivesCodePage (name, codePage) && seen.insert (name).second)
                lost.push_back (name);
    }
    return lost;
}
