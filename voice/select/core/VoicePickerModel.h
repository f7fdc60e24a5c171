#pragma once
// What the voice picker and its expansion list show and choose, without their
// controls: the voice list filtered by voice type, categories, groups, pages
// of ten rows with their page strip, the chosen voice, finding a voice by its
// bank and program, and the two-level pack list of fifteen items a page.
//
// The picker works on one snapshot of the voice list taken when it opens; a
// list downloaded meanwhile does not reach it.
#include "device/DeviceVoiceTable.h"

#include <cstdint>
#include <memory>
#include <vector>

class VoicePickerModel
{
public:
    static constexpr int rowsPerPage = 10;
    static constexpr int pageButtonCount = 8;
    // Above this many voices the strip shows six pages between two arrows.
    static constexpr int voicesWithoutArrows = 80;
    static constexpr int pagesBetweenArrows = 6;

    enum Category
    {
        preset = 1,
        presetAlternate = 2, // the Preset groups' second lists; no button
        gm2 = 3,
        mega = 4,
        expansion = 5
    };

    // mode 0 offers every category, 1 Preset and the expansion packs, any
    // other value Preset only. Only voices whose type code is accepted stay.
    VoicePickerModel (int mode, std::vector<uint32_t> acceptedCodes, std::shared_ptr<const VoiceTableLists> lists);

    int getMode() const { return mode; }
    const std::vector<uint32_t>& getAcceptedCodes() const { return accepted; }
    // The categories the mode makes buttons for, right to left.
    std::vector<int> categoryButtons() const;
    bool hasCategoryButton (int category) const;

    // The filtered groups of a category (the expansion packs for category 5).
    const VoiceCategoryList& groups (int category) const;
    const VoiceCategoryList& expansionPacks() const { return filtered.expansionCategories; }
    // The voices of the selected group in the current category; empty when the
    // group index lies outside the list.
    const std::vector<VoiceInfoPtr>& currentVoices() const;

    // --- State ---
    int getCategory() const { return category; }
    int getGroup() const { return group; }
    int getFirstPage() const { return firstPage; }
    int getCurrentPage() const { return currentPage; }
    int getMarkedRow() const { return markedRow; }
    const VoiceInfoPtr& getChosenVoice() const { return chosen; }

    // --- Page strip ---
    int voiceCount() const { return (int) currentVoices().size(); }
    int pageCount() const { return (voiceCount() + rowsPerPage - 1) / rowsPerPage; }
    // How many voices the strip reaches without moving.
    int reachableCount() const { return reachable; }
    bool showsArrows() const { return voiceCount() > voicesWithoutArrows; }
    int shownPageButtons() const;
    bool leftArrowEnabled() const { return showsArrows() && firstPage > 0; }
    bool rightArrowEnabled() const
    {
        return showsArrows() && (firstPage + pagesBetweenArrows) * rowsPerPage < voiceCount();
    }
    int pageButtonNumber (int button) const { return firstPage + 1 + button; }
    // The page button of the current page, or -1.
    int markedPageButton() const;
    // Rows the current page fills.
    int rowCount() const;
    // The voice of a row of the current page, or none.
    VoiceInfoPtr voiceAtRow (int row) const;

    // --- Actions, as the picker's controls trigger them ---
    // Category 1, group 0, page 0, no row marked; the chosen voice stays.
    void start();
    // False (nothing changes) when c is already the current category.
    bool selectCategory (int c);
    void selectGroup (int g);
    void refreshPageStrip();
    void showPage (int p);
    // r < 0 clears the mark only; a row outside the list marks nothing.
    void selectRow (int r);
    // The arrows: six pages back or on, then the first of them shown.
    void stepStrip (bool forward);

    struct Place
    {
        int category = preset;
        int group = 0;
        int index = 0;
        bool found = false;
    };
    // Where the voice (by identity) stands in the filtered lists; an expansion
    // voice (bank MSB 110 or 111) only among the packs.
    Place findVoicePosition (const VoiceInfoPtr& voice) const;
    // The voice for program x 65536 + LSB x 256 + MSB in the full lists: mode 0
    // the exact voice of any category, else the nearest Preset voice.
    VoiceInfoPtr findVoiceByNumber (int number) const;
    static VoiceKey keyOfNumber (int number);
    // Shows the voice's category, group, page and row and chooses it. For an
    // expansion voice only the category changes: the caller opens the pack list
    // at the place returned. A voice not in the lists shows the first Preset
    // voice (found false). Without a voice nothing changes (category 0).
    Place showVoice (const VoiceInfoPtr& voice);

private:
    int mode;
    std::vector<uint32_t> accepted;
    std::shared_ptr<const VoiceTableLists> lists;
    VoiceTableLists filtered;

    int category = preset;
    int group = -1;
    int firstPage = 0;
    int currentPage = -1;
    int reachable = 0;
    int markedRow = -1;
    VoiceInfoPtr chosen;
};

// The expansion list: first the packs, then one pack's voices, fifteen items a
// page. The marked voice stays chosen while other packs are browsed.
class ExpansionListModel
{
public:
    static constexpr int itemsPerPage = 15;

    explicit ExpansionListModel (const VoiceCategoryList& packs);

    struct Item
    {
        int number = 0; // index in the whole list, not on the page
        bool selected = false;
        juce::String text;
    };

    bool showsPacks() const { return level == 1; }
    int getPackPage() const { return packPage; }
    int getPackPages() const { return packPages; }
    int getVoicePage() const { return voicePage; }
    int getVoicePages() const { return voicePages; }
    int getOpenedPack() const { return openedPack; }
    int getSelectionPack() const { return selectionPack; }
    int getSelectedVoice() const { return selectedVoice; }
    const juce::String& getPathText() const { return pathText; }
    const juce::String& getPageText() const { return pageText; }
    bool previousEnabled() const { return previousOn; }
    bool nextEnabled() const { return nextOn; }
    // The items of the page shown.
    const std::vector<Item>& getItems() const { return items; }

    // Opens the pack on the voice's page with the voice marked; nothing when
    // either index lies outside the lists.
    bool showVoice (int pack, int voice);
    void previousPage();
    void nextPage();
    void back();
    // An item of the page shown: a pack opens, a voice is marked.
    void clickItem (int number);
    // The marked voice, or none.
    VoiceInfoPtr selectedVoiceInfo() const;

private:
    void refresh();
    void setPageText (const juce::String& text);
    const VoiceNameRecord* pack (int index) const;

    const VoiceCategoryList& packs;
    int level = 1;
    int packPage = 0;
    int packPages = 0;
    int openedPack = -1;
    int selectionPack = -1;
    int selectedVoice = -1;
    int voicePage = 0;
    int voicePages = 0;
    juce::String pathText, pageText;
    bool previousOn = false, nextOn = false;
    std::vector<Item> items;
};
