/*
 * Adds three text fields (pitch, velocity, gate) under every visible step of the step grid and
 * keeps them bound to the engine's step table. The matrix builds one edit column per step in the
 * window after the base grid's own columns, and keeps each column's step, selected mark and
 * playing mark in step with the grid. A field's entry is parsed and written into the step table on
 * Return, Escape, focus loss, or a left or right arrow, and then reshown from the stored value.
 * Left and right arrows go through the column's delegates, which select the neighbouring step and
 * focus the same row there. A stored or rejected gate entry broadcasts arpStepEditMessage, which
 * the matrix answers by showing its window again.
 */
#include "arpeggio/panels/ArpMatrixPro.h"

#include "arpeggio/panels/ArpPictures.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"
#include "shared/PageState.h"

namespace
{
constexpr juce::uint32 gridLineColour = 0xFF3E3E3E, captionGrey = 0xFF909090;
constexpr int columnWidth = ArpMatrixColumn::width;
// Row centres inside an edit column, pitch to gate.
constexpr int rowCentres[] = { 52, 87, 122 };
// The characters each field accepts, by row index 0..2 (pitch, velocity, gate); buildEditors pairs
// them with a three-character limit.
const char* const rowCharacters[] = { "-0123456789", "Kk0123456789", "LlTt0123456789" };
// Each key serves both as the text to translate and as the caption's text key.
const char* const rowKeys[] = { "Pitch", "Velocity", "Gate" };
} // namespace

void broadcastArpMessage (const juce::String& message)
{
    // deliverBroadcastMessage sends only when a listener has made the broadcaster.
    if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
        manager->deliverBroadcastMessage (message);
}

// --- Edit column -------------------------------------------------------------------

ArpMatrixEditColumn::ArpMatrixEditColumn (ArpMatrixPro& matrix, int columnStep) : owner (matrix), step (columnStep) {}

// The fields stay null until buildEditors runs, so only built fields are unhooked.
ArpMatrixEditColumn::~ArpMatrixEditColumn()
{
    for (auto& editor : editors)
        if (editor != nullptr)
        {
            editor->removeListener (this);
            editor->removeDelegate (this);
        }
}

// The header is 35 pixels high with an 18-point step caption.
void ArpMatrixEditColumn::buildHeader() { header.build (*this, *this, ArpPictures::ProHeaders, 35, 18.0f, step); }

void ArpMatrixEditColumn::buildEditors()
{
    const auto highlightPicture = getEmbeddedPicture (ArpPictures::ProHighlight);
    // Each row gets a highlight and a field centred on the same line. For row 0 (centre 52), the
    // highlight starts at y 35 (35.5 truncated) and the field at y 34 (34.5 truncated), both 35
    // high.
    for (size_t i = 0; i < 3; ++i)
    {
        const double centre = rowCentres[i];
        auto highlight = std::make_unique<juce::ImageComponent>();
        highlight->setImage (highlightPicture, juce::RectanglePlacement::stretchToFit);
        highlight->setInterceptsMouseClicks (false, false);
        highlight->setBounds (0, (int) (centre - 16.5), columnWidth, 35);
        // The highlight starts hidden; textEditorFocusGained shows it and leaveField hides it
        // again.
        addChildComponent (*highlight);

        auto editor = std::make_unique<CustomTextEditor>();
        editor->setBounds (0, (int) (centre - 17.5), columnWidth, 35);
        // The highlight behind shows through while the field has the focus.
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xFFFFFFFF));
        editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF2D9C64));
        editor->setJustification (juce::Justification::centred);
        editor->setFont (createAppFont (18.0f));
        editor->centreTextVertically();
        editor->setSelectAllWhenFocused (true);
        editor->setInputRestrictions (3, rowCharacters[i]);
        editor->addListener (this);
        editor->addDelegate (this);
        // The field is added after its highlight, so it lies on top, and its transparent
        // background lets the highlight show through.
        addAndMakeVisible (*editor);

        highlights[i] = std::move (highlight);
        editors[i] = std::move (editor);
    }
}

void ArpMatrixEditColumn::rebuild()
{
    buildHeader();
    buildEditors();
    refreshHeader();
    showValues();
}

// The selected and playing marks belong to steps, so they are read from the matrix for the new
// step.
void ArpMatrixEditColumn::setStep (int newStep)
{
    step = newStep;
    header.setStep (step);
    setSelected (step == owner.getSelectedStep());
    setPlaying (step == owner.getPlayingStep());
    refreshHeader();
    showValues();
}

void ArpMatrixEditColumn::setSelected (bool shouldBeSelected)
{
    // A repaint happens only when the flag really changed.
    if (header.setSelected (shouldBeSelected))
        repaint();
}

void ArpMatrixEditColumn::setPlaying (bool shouldBePlaying)
{
    if (header.setPlaying (shouldBePlaying))
        repaint();
}

void ArpMatrixEditColumn::setDataSource (ArpEngine* engine)
{
    dataSource = engine;
    refreshHeader();
    showValues();
}

void ArpMatrixEditColumn::selectColumn()
{
    header.setSelected (true);
    delegates.columnSelected (step);
}

CustomTextEditor* ArpMatrixEditColumn::getEditor (int row) const
{
    // Rows 1..3 map to array slots 0..2; any other row gives null, which focusRow relies on for
    // row 0.
    return row >= arpRowPitch && row <= arpRowGate ? editors[(size_t) (row - 1)].get() : nullptr;
}

// A null pointer or a component that is not one of this column's fields gives 0, which every
// caller treats as "not ours".
int ArpMatrixEditColumn::rowOf (const juce::Component* editor) const
{
    for (int row = arpRowPitch; row <= arpRowGate; ++row)
        if (editor != nullptr && editor == editors[(size_t) (row - 1)].get())
            return row;
    return 0;
}

bool ArpMatrixEditColumn::isHighlighted (int row) const
{
    // A field counts as being edited exactly while its highlight shows.
    return row >= arpRowPitch && row <= arpRowGate && highlights[(size_t) (row - 1)]->isVisible();
}

juce::ImageComponent* ArpMatrixEditColumn::highlightOf (const juce::TextEditor& editor) const
{
    const int row = rowOf (&editor);
    return row > 0 ? highlights[(size_t) (row - 1)].get() : nullptr;
}

void ArpMatrixEditColumn::focusRow (int row)
{
    if (auto* editor = getEditor (row))
    {
        // Moving the caret to the end and then to the top while selecting leaves the whole text
        // selected, so typing replaces it.
        editor->grabKeyboardFocus();
        editor->moveCaretToEnd (false);
        editor->moveCaretToTop (true);
        return;
    }
    // Only row 0 leaves focused fields; any other out-of-range row does nothing.
    if (row == 0)
        for (auto& editor : editors)
            if (editor->hasKeyboardFocus (false))
                leaveField (*editor);
}

void ArpMatrixEditColumn::releaseFocusedField()
{
    for (auto& editor : editors)
        if (editor->hasKeyboardFocus (false))
        {
            // The entry is stored and the highlight hidden before the focus goes, so the
            // focus-lost message that follows finds the highlight hidden and stores nothing twice.
            leaveField (*editor);
            editor->giveAwayKeyboardFocus();
        }
}

void ArpMatrixEditColumn::showValues()
{
    auto* data = dataSource != nullptr ? dataSource->data() : nullptr;
    // Nothing is shown without engine data, for a step outside 1..tableSize, or before
    // buildEditors has run.
    if (data == nullptr || step < 1 || step > ArpData::tableSize || editors[0] == nullptr)
        return;
    // Steps are 1-based and the table is 0-based: step 1 reads steps[0].
    const auto& entry = data->steps[(size_t) (step - 1)];
    editors[0]->setText (stepPitchText (entry.pitch), false);
    editors[1]->setText (stepVelocityText (entry.velocity), false);
    editors[2]->setText (stepGateText (entry.gate), false);
}

// Each parser returns an empty optional on text it rejects; the entry then stays as it was, and
// showValues below puts the stored value back in the field.
void ArpMatrixEditColumn::commitEdit (juce::TextEditor& editor)
{
    const int row = rowOf (&editor);
    if (row == 0)
        return;
    auto* data = dataSource != nullptr ? dataSource->data() : nullptr;
    if (data != nullptr && step >= 1 && step <= ArpData::tableSize)
    {
        auto& entry = data->steps[(size_t) (step - 1)];
        const auto text = editor.getText();
        if (row == arpRowPitch)
        {
            if (const auto pitch = parseStepPitch (text))
            {
                entry.pitch = (int8_t) *pitch;
                setArpModified (true);
            }
        }
        else if (row == arpRowVelocity)
        {
            if (const auto velocity = parseStepVelocity (text))
            {
                entry.velocity = (uint8_t) *velocity;
                setArpModified (true);
            }
        }
        else if (const auto gate = parseStepGate (text))
        {
            entry.gate = (uint8_t) *gate;
            setArpModified (true);
        }
    }
    // Stored or not, a gate entry may have changed which later cells a tie holds.
    if (row == arpRowGate)
        broadcastArpMessage (arpStepEditMessage);
    // The field always ends up showing the stored value in its formatted form, whether or not the
    // entry was accepted.
    showValues();
}

// Storing comes before hiding the highlight, because textEditorFocusLost uses the highlight to
// tell whether the field was already left.
void ArpMatrixEditColumn::leaveField (juce::TextEditor& editor)
{
    commitEdit (editor);
    if (auto* highlight = highlightOf (editor))
        highlight->setVisible (false);
}

void ArpMatrixEditColumn::textEditorFocusLost (juce::TextEditor& editor)
{
    // The loss arrives as a message: a field left already (its highlight
    // hidden), or focused again since, has nothing to store.
    const int row = rowOf (&editor);
    if (row > 0 && isHighlighted (row) && ! editor.hasKeyboardFocus (false))
        leaveField (editor);
}

void ArpMatrixEditColumn::buttonClicked (juce::Button* button)
{
    if (header.owns (button))
        selectColumn();
}

// Gaining focus shows the highlight, selects the whole text and selects this column, so the grid's
// selection follows the focused field.
void ArpMatrixEditColumn::textEditorFocusGained (CustomTextEditor* editor)
{
    if (auto* highlight = highlightOf (*editor))
        highlight->setVisible (true);
    editor->moveCaretToEnd (false);
    editor->moveCaretToTop (true);
    selectColumn();
}

void ArpMatrixEditColumn::textEditorUpKeyPressed (CustomTextEditor* editor)
{
    const int row = rowOf (editor);
    // Up from pitch does nothing; rows do not wrap.
    if (row > arpRowPitch)
        focusRow (row - 1);
}

void ArpMatrixEditColumn::textEditorDownKeyPressed (CustomTextEditor* editor)
{
    const int row = rowOf (editor);
    // Down from gate does nothing.
    if (row > 0 && row < arpRowGate)
        focusRow (row + 1);
}

void ArpMatrixEditColumn::moveAcross (CustomTextEditor* editor, int direction)
{
    const int row = rowOf (editor);
    if (row == 0)
        return;
    // The entry is stored on this column's step before the selection moves. The step passed on may
    // lie outside the window; selecting and focusing it is left to the delegates.
    commitEdit (*editor);
    delegates.columnSelected (step + direction);
    delegates.focusEditRow (row);
}

// --- Matrix ------------------------------------------------------------------------

ArpMatrixPro::ArpMatrixPro (juce::Component* ownerComponent) : ArpMatrix (ownerComponent)
{
    // The margin is wider than the base grid's, leaving room for the row captions. Registering for
    // broadcasts lets gate edits reach actionListenerCallback.
    leftMargin = 70;
    juce::MessageManager::getInstance()->registerBroadcastListener (this);
}

ArpMatrixPro::~ArpMatrixPro()
{
    // The columns forget this matrix before they are destroyed, and only then does the matrix stop
    // listening.
    for (auto& column : editColumns)
        column->removeDelegate (this);
    editColumns.clear();
    juce::MessageManager::getInstance()->deregisterBroadcastListener (this);
    for (auto& label : rowLabels)
        label.reset();
}

void ArpMatrixPro::buildColumns()
{
    // The base call sets the window that the loop below reads from firstStep..lastStep.
    ArpMatrix::buildColumns();

    for (auto& column : editColumns)
        removeChildComponent (column.get());
    editColumns.clear();
    for (int s = firstStep; s <= lastStep; ++s)
    {
        auto column = std::make_unique<ArpMatrixEditColumn> (*this, s);
        // Edit columns start one column width past the margin. With firstStep 1, step 3 sits at 70
        // + 3 × 40 = 190. Each column reaches from editTop to the bottom.
        column->setBounds (leftMargin + (s - firstStep + 1) * columnWidth, editTop, columnWidth, getHeight() - editTop);
        column->buildHeader();
        column->buildEditors();
        column->refreshHeader();
        column->showValues();
        // The matrix is added before the owner, so the matrix's selection is updated first; a null
        // owner delegate is skipped by add.
        column->addDelegate (this);
        column->addDelegate (ownerDelegate());
        addAndMakeVisible (*column);
        editColumns.push_back (std::move (column));
    }

    // The three rows sit 35 pixels apart, centred at 554, 589 and 624.
    for (size_t i = 0; i < 3; ++i)
    {
        auto label = std::make_unique<CustomLabel>();
        label->setText (LanguageManager::getInstance()->translate (rowKeys[i]), juce::dontSendNotification);
        label->setTextKey (rowKeys[i]);
        label->setFont (createAppFont (22.0f));
        label->setJustification (juce::Justification::centred);
        label->setTextColour (juce::Colour (captionGrey));
        // For the pitch row, the caption box spans y 502 + 52 − 15 = 539 to 569.
        label->setBounds (5, editTop + rowCentres[i] - 15, 90, 30);
        addAndMakeVisible (*label);
        // When buildColumns runs again, the previous caption is taken out before it is replaced.
        if (rowLabels[i] != nullptr)
            removeChildComponent (rowLabels[i].get());
        rowLabels[i] = std::move (label);
    }
}

void ArpMatrixPro::setPlayingStep (int step)
{
    ArpMatrix::setPlayingStep (step);
    for (auto& column : editColumns)
        column->setPlaying (column->getStep() == step);
}

void ArpMatrixPro::showStepsFromScrollBar()
{
    // A field being edited belongs to its step: before its column shows
    // another one, the entry is stored on that step and the field is left.
    if (scrollBar != nullptr)
    {
        // Adding 0.1 before truncating keeps a value just under a whole number, such as 4.9999, on
        // step 5.
        const int first = (int) (scrollBar->getValue() + 0.1);
        for (size_t k = 0; k < editColumns.size(); ++k)
            if (editColumns[k]->getStep() != first + (int) k)
                editColumns[k]->releaseFocusedField();
    }
    ArpMatrix::showStepsFromScrollBar();
    for (size_t k = 0; k < editColumns.size(); ++k)
        editColumns[k]->setStep (firstStep + (int) k);
}

void ArpMatrixPro::reloadSteps()
{
    ArpMatrix::reloadSteps();
    // Passing the engine again makes every column read its values anew.
    for (auto& column : editColumns)
        column->setDataSource (dataSource);
}

ArpMatrixEditColumn* ArpMatrixPro::findEditColumn (int step) const
{
    for (auto& column : editColumns)
        if (column->getStep() == step)
            return column.get();
    return nullptr;
}

void ArpMatrixPro::columnSelected (int step)
{
    // The base call updates selectedStep, which the marks below follow.
    ArpMatrix::columnSelected (step);
    for (auto& column : editColumns)
        column->setSelected (column->getStep() == selectedStep);
}

void ArpMatrixPro::focusEditRow (int row)
{
    for (auto& column : editColumns)
    {
        // Only the selected step's column takes the focus; in every other column, row 0 stores and
        // leaves any field still focused.
        if (column->getStep() == selectedStep)
            column->focusRow (row);
        else
            column->focusRow (0);
    }
}

void ArpMatrixPro::actionListenerCallback (const juce::String& message)
{
    // Showing the same window again redraws the grid with the new tie state. Columns whose step is
    // unchanged keep their focused field.
    if (message == arpStepEditMessage)
        showStepsFromScrollBar();
}

void ArpMatrixPro::paint (juce::Graphics& g)
{
    ArpMatrix::paint (g);

    const float w = (float) getWidth();
    // The vertical line at leftMargin + 40 (110) separates the captions from the first edit
    // column.
    const float grid = (float) (leftMargin + columnWidth);
    g.setColour (juce::Colour (gridLineColour));
    if (getHeight() > editTop)
        g.fillRect (grid, (float) editTop, 1.0f, (float) (getHeight() - editTop));
    // The horizontal lines are 35 pixels apart, midway between the row centres, e.g. 537 lies
    // between 502 + 52 − 17.5 and the velocity field.
    for (int y : { editTop, 537, 572, 607 })
        g.fillRect (0.0f, (float) y, w, 1.0f);
    // columnCount + 1 vertical lines, each 140 pixels long, run from editTop to 642 and frame
    // every edit column.
    for (int i = 0; i <= columnCount; ++i)
        g.fillRect (grid + (float) (columnWidth * i), (float) editTop, 1.0f, 140.0f);
}
