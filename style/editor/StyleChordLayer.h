#pragma once
// The chord-table page of the Style page's second step. For each channel of the
// section shown: the source chord root and type, the transposition rule and
// table, the roots and chord types it is muted on, its root limit, note range
// and retrigger rule (all of the middle range). The chord type, the two mute
// sets and the note range are edited in dialogs that report back through
// delegates. Its tools load and save ".scp" files, copy the section's settings
// to other sections and put the section back to what the style's file holds.
#include "style/editor/StyleChordTypeWindow.h"
#include "style/editor/StyleMuteWindows.h"
#include "style/editor/StyleNoteRangeWindow.h"
#include "style/editor/StyleStep2LayerBase.h"
#include "style/model/StyleDefinitions.h"

#include <array>
#include <cstdint>
#include <string>

using ChordTypeFlags = std::array<uint8_t, StyleDefinitions::chordTypeCount>;

// The key that names the group a channel's muted chord types form ("Minor",
// "TypeCancel", ...); empty when nothing is muted or no group fits.
std::string typeMuteSummaryKey (const ChordTypeFlags& flags);
// The names of the muted chord types in the dialogs' order, joined by ", ".
juce::String mutedChordTypeNames (const ChordTypeFlags& flags);

class StyleChordLayer : public StyleStep2LayerBase,
                        public StyleChordTypeDelegate,
                        public StyleRootMuteDelegate,
                        public StyleTypeMuteDelegate,
                        public StyleNoteRangeDelegate
{
public:
    explicit StyleChordLayer (juce::Component* owner);
    ~StyleChordLayer() override;

    void buildUi() override;
    void refreshView() override;
    void createToolButtons() override;
    void createColumnHeaders() override;
    int columnLeft (int column) const override;

    void createChordRootColumn();
    void createChordTypeColumn();
    void createTransposeRuleColumn();
    void createTransposeTableColumn();
    void createRootMuteColumn();
    void createTypeMuteColumn();
    void createHighKeyColumn();
    void createNoteRangeColumn();
    void createRetriggerRuleColumn();

    void openChordTypeDialog (int row);
    void openRootMuteDialog (int row);
    void openTypeMuteDialog (int row);
    void openNoteRangeDialog (int row);

    // The tool buttons.
    void loadChordTableFile();
    void saveChordTableFile();
    void resetSection();

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void applySettingsTo (const std::vector<std::string>& sections) override;

    void chordTypeChanged() override;
    void rootMuteChanged() override;
    void typeMuteChanged() override;
    void noteRangeChanged() override;

    // Tests.
    CustomComboBox* getChordRootBox (int row) const { return chordRootBoxes[row]; }
    CustomImageButton* getChordTypeButton (int row) const { return chordTypeButtons[row]; }
    CustomComboBox* getTransposeRuleBox (int row) const { return transposeRuleBoxes[row]; }
    CustomComboBox* getTransposeTableBox (int row) const { return transposeTableBoxes[row]; }
    CustomImageButton* getRootMuteMark (int row) const { return rootMuteMarks[row]; }
    CustomImageButton* getRootMuteBlank (int row) const { return rootMuteBlanks[row]; }
    CustomImageButton* getTypeMuteMark (int row) const { return typeMuteMarks[row]; }
    CustomImageButton* getTypeMuteBlank (int row) const { return typeMuteBlanks[row]; }
    CustomComboBox* getHighKeyBox (int row) const { return highKeyBoxes[row]; }
    CustomImageButton* getNoteRangeButton (int row) const { return noteRangeButtons[row]; }
    CustomComboBox* getRetriggerBox (int row) const { return retriggerBoxes[row]; }

private:
    CustomComboBox* addBox (juce::OwnedArray<CustomComboBox>& list, int row, int column);
    void addNoteNameItems (CustomComboBox& box);
    void addTranslatedItems (CustomComboBox& box, int count, std::string (*key) (int), juce::String (*text) (int));
    CustomImageButton* addCaptionButton (juce::OwnedArray<CustomImageButton>& list, int row, int column,
                                         const juce::String& caption);
    void addMuteCell (juce::OwnedArray<CustomImageButton>& blanks, juce::OwnedArray<CustomImageButton>& marks, int row,
                      int column);
    // Shows the stored value in the box when the box offers it.
    static void showValue (CustomComboBox& box, int value);
    void warn (const char* key) const;

    juce::OwnedArray<CustomComboBox> chordRootBoxes;
    juce::OwnedArray<CustomImageButton> chordTypeButtons;
    juce::OwnedArray<CustomComboBox> transposeRuleBoxes;
    juce::OwnedArray<CustomComboBox> transposeTableBoxes;
    juce::OwnedArray<CustomImageButton> rootMuteMarks;
    juce::OwnedArray<CustomImageButton> rootMuteBlanks;
    juce::OwnedArray<CustomImageButton> typeMuteMarks;
    juce::OwnedArray<CustomImageButton> typeMuteBlanks;
    juce::OwnedArray<CustomComboBox> highKeyBoxes;
    juce::OwnedArray<CustomImageButton> noteRangeButtons;
    juce::OwnedArray<CustomComboBox> retriggerBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleChordLayer)
};
