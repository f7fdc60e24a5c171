/*
 * Filters one voice-table snapshot down to the accepted type codes at construction, then keeps the
 * picker's state on top of those filtered lists: category, group, the first page of the strip, the
 * current page, the marked row and the chosen voice. Actions reset the state from the top down: a
 * category change resets the group, a group change resets the strip and the mark, and showing a
 * page clears the mark. showVoice chains these actions to land on a voice located by
 * findVoicePosition. ExpansionListModel keeps its own two-level paging over the expansion packs
 * and rebuilds its item list in refresh after each move.
 */
#include "voice/select/core/VoicePickerModel.h"

#include <algorithm>
#include <tuple>

namespace
{
// A shared empty list, so currentVoices can return a reference when the group index lies outside
// the list.
const std::vector<VoiceInfoPtr> noVoices;

// Keeps the non-null voices whose typeCode is among codes, in their original order, copying the
// same pointers so identity lookups still match.
std::vector<VoiceInfoPtr> acceptedVoices (const std::vector<VoiceInfoPtr>& voices, const std::vector<uint32_t>& codes)
{
    std::vector<VoiceInfoPtr> kept;
    for (const auto& voice : voices)
        if (voice != nullptr && std::find (codes.begin(), codes.end(), voice->typeCode) != codes.end())
            kept.push_back (voice);
    return kept;
}

// A group stays only while its first list keeps a voice.
VoiceCategoryList filterGroups (const VoiceCategoryList& source, const std::vector<uint32_t>& codes)
{
    VoiceCategoryList kept;
    for (const auto& record : source)
    {
        VoiceNameRecord copy;
        copy.englishName = record.englishName;
        copy.chineseName = record.chineseName;
        copy.voices = acceptedVoices (record.voices, codes);
        copy.alternateVoices = acceptedVoices (record.alternateVoices, codes);
        // A group is dropped when its first list ends up empty, even if its alternate list kept
        // voices; those voices then cannot be found.
        if (! copy.voices.empty())
            kept.push_back (std::move (copy));
    }
    return kept;
}

// Compares pointers, so a voice is found only by identity, never by equal content.
int indexOf (const std::vector<VoiceInfoPtr>& voices, const VoiceInfoPtr& voice)
{
    const auto found = std::find (voices.begin(), voices.end(), voice);
    return found == voices.end() ? -1 : (int) (found - voices.begin());
}

bool isExpansionVoice (const VoiceInfo& voice) { return voice.bankMsb == 110 || voice.bankMsb == 111; }
} // namespace

// --- VoicePickerModel ----------------------------------------------------------------

VoicePickerModel::VoicePickerModel (int pickerMode, std::vector<uint32_t> acceptedCodes,
                                    std::shared_ptr<const VoiceTableLists> voiceLists)
    : mode (pickerMode), accepted (std::move (acceptedCodes)), lists (std::move (voiceLists))
{
    // An empty snapshot replaces a null one, so the later *lists in findVoiceByNumber always has a
    // target.
    if (lists == nullptr)
        lists = std::make_shared<const VoiceTableLists>();
    filtered.presetCategories = filterGroups (lists->presetCategories, accepted);
    filtered.gm2Categories = filterGroups (lists->gm2Categories, accepted);
    filtered.megaCategories = filterGroups (lists->megaCategories, accepted);
    filtered.expansionCategories = filterGroups (lists->expansionCategories, accepted);
}

std::vector<int> VoicePickerModel::categoryButtons() const
{
    // In mode 0 expansion always comes first and preset last, and mega and gm2 appear only when
    // filtering left them groups; with no GM2 voices accepted the result is {5, 4, 1}.
    if (mode == 0)
    {
        std::vector<int> buttons { expansion };
        if (! filtered.megaCategories.empty())
            buttons.push_back (mega);
        if (! filtered.gm2Categories.empty())
            buttons.push_back (gm2);
        buttons.push_back (preset);
        return buttons;
    }
    if (mode == 1)
        return { expansion, preset };
    return { preset };
}

bool VoicePickerModel::hasCategoryButton (int c) const
{
    const auto buttons = categoryButtons();
    return std::find (buttons.begin(), buttons.end(), c) != buttons.end();
}

const VoiceCategoryList& VoicePickerModel::groups (int c) const
{
    // presetAlternate falls to the default and shares the Preset groups; currentVoices then picks
    // each group's alternate list instead.
    switch (c)
    {
        case gm2: return filtered.gm2Categories;
        case mega: return filtered.megaCategories;
        case expansion: return filtered.expansionCategories;
        default: return filtered.presetCategories;
    }
}

const std::vector<VoiceInfoPtr>& VoicePickerModel::currentVoices() const
{
    const auto& list = groups (category);
    // group is -1 until start or selectGroup runs, and selectGroup does not range-check, so both
    // cases land here.
    if (group < 0 || group >= (int) list.size())
        return noVoices;
    const auto& record = list[(size_t) group];
    return category == presetAlternate ? record.alternateVoices : record.voices;
}

int VoicePickerModel::shownPageButtons() const
{
    // With 35 voices there are 4 page buttons. With arrows, 95 voices and firstPage 6 give min(10
    // - 6, 6) = 4.
    if (! showsArrows())
        return std::min (pageCount(), pageButtonCount);
    return std::max (0, std::min (pageCount() - firstPage, pagesBetweenArrows));
}

int VoicePickerModel::markedPageButton() const
{
    const int button = currentPage - firstPage;
    return currentPage >= 0 && button >= 0 && button < pageButtonCount ? button : -1;
}

int VoicePickerModel::rowCount() const
{
    if (currentPage < 0)
        return 0;
    // With 23 voices, page 2 fills 23 - 20 = 3 rows, and page 3 clamps -7 to 0.
    return std::clamp (voiceCount() - rowsPerPage * currentPage, 0, rowsPerPage);
}

VoiceInfoPtr VoicePickerModel::voiceAtRow (int row) const
{
    const auto& voices = currentVoices();
    // Computed as long so that a large page times ten plus a row cannot overflow int.
    const long index = (long) currentPage * rowsPerPage + row;
    if (row < 0 || currentPage < 0 || index >= (long) voices.size())
        return nullptr;
    return voices[(size_t) index];
}

void VoicePickerModel::start()
{
    // Sets the category directly instead of calling selectCategory, so the group and page are
    // reset even when Preset is already current.
    category = preset;
    selectGroup (0);
    showPage (0);
    selectRow (-1);
}

bool VoicePickerModel::selectCategory (int c)
{
    // An unchanged category keeps its group, page and mark; showVoice relies on selectGroup
    // afterwards.
    if (c == category)
        return false;
    category = c;
    selectGroup (0);
    showPage (0);
    return true;
}

void VoicePickerModel::selectGroup (int g)
{
    group = g;
    firstPage = 0;
    markedRow = -1;
    refreshPageStrip();
}

void VoicePickerModel::refreshPageStrip()
{
    // With arrows this is always 60, whatever firstPage is; without them it is the whole voice
    // count. showVoice compares a voice index against it to decide whether the strip must move.
    reachable = showsArrows() ? pagesBetweenArrows * rowsPerPage : voiceCount();
}

void VoicePickerModel::showPage (int p)
{
    currentPage = p;
    markedRow = -1;
}

void VoicePickerModel::selectRow (int r)
{
    if (r < 0)
    {
        markedRow = -1;
        return;
    }
    // A row of 10 or more, or one past the end of the list, leaves both the mark and the chosen
    // voice as they were.
    auto voice = r < rowsPerPage ? voiceAtRow (r) : nullptr;
    if (voice == nullptr)
        return;
    markedRow = r;
    // The chosen voice outlives category, group and page changes until another row is selected.
    chosen = std::move (voice);
}

void VoicePickerModel::stepStrip (bool forward)
{
    // Stepping back from 6 gives 0, and stepping back from 0 stays at 0; only the lower bound is
    // clamped here.
    firstPage += forward ? pagesBetweenArrows : -pagesBetweenArrows;
    firstPage = std::max (0, firstPage);
    refreshPageStrip();
    showPage (firstPage);
}

VoicePickerModel::Place VoicePickerModel::findVoicePosition (const VoiceInfoPtr& voice) const
{
    if (voice == nullptr)
        return {};
    // Walks the groups in order and returns the first group holding the voice, with its index in
    // that list.
    auto seek = [&voice] (const VoiceCategoryList& list, int c, bool alternate) -> Place {
        for (size_t g = 0; g < list.size(); ++g)
        {
            const int index = indexOf (alternate ? list[g].alternateVoices : list[g].voices, voice);
            if (index >= 0)
                return { c, (int) g, index, true };
        }
        return {};
    };
    // An expansion voice missing from the packs gives the default Place and is not looked up in
    // the other categories.
    if (isExpansionVoice (*voice))
        return seek (filtered.expansionCategories, expansion, false);
    // Searched in this order, so a voice present in several lists is reported at the first:
    // Preset, then the Preset alternates, GM2 and Mega.
    for (const auto& [list, c, alternate] :
         { std::tuple (&filtered.presetCategories, (int) preset, false),
           std::tuple (&filtered.presetCategories, (int) presetAlternate, true),
           std::tuple (&filtered.gm2Categories, (int) gm2, false), std::tuple (&filtered.megaCategories, (int) mega, false) })
        if (const auto place = seek (*list, c, alternate); place.found)
            return place;
    // The default Place (Preset, group 0, index 0, not found) makes showVoice show the first
    // Preset voice.
    return {};
}

VoiceKey VoicePickerModel::keyOfNumber (int number)
{
    // The number 2*65536 + 3*256 + 4 = 131844 gives the bytes 4, 3, 2, least significant first.
    // Bits above the third byte are dropped.
    const auto n = (uint32_t) number;
    return { static_cast<uint8_t> (n & 0xFF), static_cast<uint8_t> ((n >> 8) & 0xFF),
             static_cast<uint8_t> ((n >> 16) & 0xFF) };
}

VoiceInfoPtr VoicePickerModel::findVoiceByNumber (int number) const
{
    const auto key = keyOfNumber (number);
    // The lookup runs on the unfiltered lists, so it can return a voice that filtering removed;
    // findVoicePosition then reports that voice as not found.
    return mode == 0 ? DeviceVoiceTable::findVoices (*lists, key) : DeviceVoiceTable::nearestPresetVoice (*lists, key);
}

VoicePickerModel::Place VoicePickerModel::showVoice (const VoiceInfoPtr& voice)
{
    if (voice == nullptr)
        return { 0, 0, 0, false };
    const auto place = findVoicePosition (voice);
    selectCategory (place.category);
    if (place.category == expansion)
        return place;
    selectGroup (place.group);
    // Index 73 with arrows exceeds the 60 reachable voices, so firstPage becomes 73 / 60 * 6 = 6,
    // then page 7 and row 3 are shown.
    if (place.index >= reachable)
    {
        firstPage = place.index / (pagesBetweenArrows * rowsPerPage) * pagesBetweenArrows;
        refreshPageStrip();
    }
    showPage (place.index / rowsPerPage);
    selectRow (place.index % rowsPerPage);
    return place;
}

// --- ExpansionListModel --------------------------------------------------------------

ExpansionListModel::ExpansionListModel (const VoiceCategoryList& packList)
    : packs (packList), packPages (((int) packList.size() + itemsPerPage - 1) / itemsPerPage)
{
    // Starts at the pack level on page 0. With 31 packs, packPages is (31 + 14) / 15 = 3.
    refresh();
}

const VoiceNameRecord* ExpansionListModel::pack (int index) const
{
    // Out-of-range indices, including the initial -1, give null, and every caller checks for it.
    return index >= 0 && index < (int) packs.size() ? &packs[(size_t) index] : nullptr;
}

bool ExpansionListModel::showVoice (int packIndex, int voiceIndex)
{
    const auto* record = pack (packIndex);
    if (record == nullptr || voiceIndex < 0 || voiceIndex >= (int) record->voices.size())
        return false;
    // Level 0 is a pack's voices. Pack 20 and voice 17 give packPage 1 and voicePage 1.
    level = 0;
    openedPack = selectionPack = packIndex;
    voicePages = ((int) record->voices.size() + itemsPerPage - 1) / itemsPerPage;
    packPage = packIndex / itemsPerPage;
    selectedVoice = voiceIndex;
    voicePage = voiceIndex / itemsPerPage;
    refresh();
    return true;
}

void ExpansionListModel::previousPage()
{
    // A reference to the page counter of the level being shown. Neither direction wraps, and
    // refresh runs even when the page is unchanged.
    int& page = level == 1 ? packPage : voicePage;
    if (page != 0)
        --page;
    refresh();
}

void ExpansionListModel::nextPage()
{
    int& page = level == 1 ? packPage : voicePage;
    if (page + 1 < (level == 1 ? packPages : voicePages))
        ++page;
    refresh();
}

void ExpansionListModel::back()
{
    setPageText ({});
    level = 1;
    refresh();
}

void ExpansionListModel::clickItem (int number)
{
    if (level == 1)
    {
        const auto* record = pack (number);
        if (record == nullptr)
            return;
        // Opening a pack does not touch the selection, and it starts on page 0 even when the
        // marked voice lies further on.
        setPageText ({});
        level = 0;
        openedPack = number;
        voicePage = 0;
        voicePages = ((int) record->voices.size() + itemsPerPage - 1) / itemsPerPage;
        pathText = record->displayName() + "/";
        refresh();
        return;
    }

    const auto* record = pack (openedPack);
    if (record == nullptr || number < 0 || number >= (int) record->voices.size())
        return;
    selectedVoice = number;
    selectionPack = openedPack;
    // Marks the item in place without a refresh, so the page and the other items stay as built.
    for (auto& item : items)
        item.selected = item.number == number;
    // "Pack/" becomes "Pack/Voice", and an old voice name after the slash is replaced. Without a
    // slash the path is the voice name alone.
    const int slash = pathText.indexOfChar ('/');
    const auto name = VoiceListName::displayName (record->voices[(size_t) number]->names);
    pathText = slash < 0 ? name : pathText.substring (0, slash + 1) + name;
}

VoiceInfoPtr ExpansionListModel::selectedVoiceInfo() const
{
    const auto* record = pack (selectionPack);
    if (record == nullptr || selectedVoice < 0 || selectedVoice >= (int) record->voices.size())
        return nullptr;
    return record->voices[(size_t) selectedVoice];
}

void ExpansionListModel::setPageText (const juce::String& text)
{
    pageText = text;
    if (text.isEmpty())
        return;
    // The arrow flags are updated only for non-empty text. An empty text, as set by back and
    // clickItem, leaves them until refresh sets the next text.
    const int page = level == 1 ? packPage : voicePage;
    const int pages = level == 1 ? packPages : voicePages;
    previousOn = page != 0;
    nextOn = page < pages - 1;
}

void ExpansionListModel::refresh()
{
    items.clear();
    auto pageField = [] (int page, int pages) {
        // Page 0 of 3 reads "1/3", and a list without pages reads "0/0".
        return juce::String (pages == 0 ? 0 : page + 1) + "/" + juce::String (pages);
    };

    if (level == 1)
    {
        setPageText (pageField (packPage, packPages));
        for (int k = packPage * itemsPerPage; k < (int) packs.size() && k < (packPage + 1) * itemsPerPage; ++k)
        {
            items.push_back ({ k, k == openedPack, packs[(size_t) k].displayName() });
            if (k == openedPack)
                pathText = packs[(size_t) k].displayName() + "/";
        }
        return;
    }

    setPageText (pageField (voicePage, voicePages));
    const auto* record = pack (openedPack);
    if (record == nullptr)
        return;
    const auto& voices = record->voices;
    for (int k = voicePage * itemsPerPage; k < (int) voices.size() && k < (voicePage + 1) * itemsPerPage; ++k)
        items.push_back ({ k, openedPack == selectionPack && k == selectedVoice,
                           VoiceListName::displayName (voices[(size_t) k]->names) });
    // The path names the selected voice only while its own pack is open. Otherwise it keeps what
    // clickItem wrote.
    if (selectedVoice >= 0 && openedPack == selectionPack && selectedVoice < (int) voices.size())
        pathText = record->displayName() + "/" + VoiceListName::displayName (voices[(size_t) selectedVoice]->names);
}
