#pragma once
// The professional step grid: the step grid with, beneath every step, three
// fields for the step's pitch, velocity and gate, moved between with the
// arrow keys as in a spreadsheet. An entry is checked and stored when its
// field is left; a gate entry announces itself with the broadcast
// "Message_ArpStepEdit", on which the grid redraws, since a tie changes how
// later steps show. Message thread only.
#include "arpeggio/panels/ArpMatrix.h"
#include "controls/CustomLabel.h"
#include "controls/CustomTextEditor.h"

#include <juce_events/juce_events.h>

class ArpMatrixPro;

// Edit rows, as focusEditRow numbers them.
enum ArpEditRow
{
    arpRowPitch = 1,
    arpRowVelocity = 2,
    arpRowGate = 3
};

class ArpMatrixEditColumn : public juce::Component,
                            public juce::Button::Listener,
                            public juce::TextEditor::Listener,
                            public CustomTextEditorDelegate
{
public:
    ArpMatrixEditColumn (ArpMatrixPro& matrix, int step);
    ~ArpMatrixEditColumn() override;

    void buildHeader();
    void buildEditors();
    void rebuild();

    void setStep (int step);
    int getStep() const { return step; }
    void setSelected (bool selected);
    void setPlaying (bool playing);
    bool isSelected() const { return header.isSelected(); }
    bool isPlaying() const { return header.isPlaying(); }
    void setDataSource (ArpEngine* engine);
    void addDelegate (ArpMatrixColumnDelegate* delegate) { delegates.add (delegate); }
    void removeDelegate (ArpMatrixColumnDelegate* delegate) { delegates.remove (delegate); }

    void refreshHeader() { header.refresh(); }
    void selectColumn();
    // Row 1..3: that field takes the focus with its whole text selected. Row 0:
    // a field of this column that has the focus is left (its entry stored).
    void focusRow (int row);
    // A field of this column that has the focus is left and gives the focus up,
    // its entry stored on this column's step.
    void releaseFocusedField();
    void showValues();
    void commitEdit (juce::TextEditor& editor);

    CustomTextEditor* getEditor (int row) const;
    // The row of one of this column's fields, 0 for anything else.
    int rowOf (const juce::Component* editor) const;
    CustomImageButton* getHeaderButton (int look) const { return header.getButton (look); }
    int visibleHeader() const { return header.visibleLook(); }
    bool isHighlighted (int row) const;

    void buttonClicked (juce::Button* button) override;
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override { commitEdit (editor); }
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override { commitEdit (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override;

    void textEditorFocusGained (CustomTextEditor* editor) override;
    void textEditorUpKeyPressed (CustomTextEditor* editor) override;
    void textEditorDownKeyPressed (CustomTextEditor* editor) override;
    void textEditorLeftKeyPressed (CustomTextEditor* editor) override { moveAcross (editor, -1); }
    void textEditorRightKeyPressed (CustomTextEditor* editor) override { moveAcross (editor, 1); }

    void paint (juce::Graphics&) override {}

private:
    void leaveField (juce::TextEditor& editor);
    void moveAcross (CustomTextEditor* editor, int direction);
    juce::ImageComponent* highlightOf (const juce::TextEditor& editor) const;

    ArpMatrixPro& owner;
    int step;
    ArpColumnDelegates delegates;
    ArpStepHeader header;
    std::array<std::unique_ptr<CustomTextEditor>, 3> editors; // pitch, velocity, gate
    std::array<std::unique_ptr<juce::ImageComponent>, 3> highlights;
    ArpEngine* dataSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpMatrixEditColumn)
};

class ArpMatrixPro : public ArpMatrix, public juce::ActionListener
{
public:
    static constexpr int editTop = 502;

    explicit ArpMatrixPro (juce::Component* owner);
    ~ArpMatrixPro() override;

    void buildColumns() override;
    void setPlayingStep (int step) override;
    void showStepsFromScrollBar() override;
    void reloadSteps() override;

    void columnSelected (int step) override;
    void focusEditRow (int row) override;
    void actionListenerCallback (const juce::String& message) override;

    void paint (juce::Graphics& g) override;

    int getNumEditColumns() const { return (int) editColumns.size(); }
    ArpMatrixEditColumn* getEditColumn (int index) const { return editColumns[(size_t) index].get(); }
    ArpMatrixEditColumn* findEditColumn (int step) const;
    CustomLabel* getRowLabel (int row) const { return rowLabels[(size_t) (row - 1)].get(); }

private:
    std::vector<std::unique_ptr<ArpMatrixEditColumn>> editColumns;
    std::array<std::unique_ptr<CustomLabel>, 3> rowLabels; // pitch, velocity, gate

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpMatrixPro)
};

// The broadcast a gate entry sends, and the one the professional page's back button sends.
inline constexpr const char* arpStepEditMessage = "Message_ArpStepEdit";
inline constexpr const char* arpStepProExitMessage = "ArpStepProExit";
// Delivers the message to every broadcast listener later, when the framework's broadcaster exists.
void broadcastArpMessage (const juce::String& message);
