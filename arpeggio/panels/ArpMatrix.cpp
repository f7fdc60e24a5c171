/*
 * Draws an arpeggio's step grid as a row of fixed columns. Each column shows one step through a
 * header of three stacked looks and rows of cells, each made of three stacked layers, with one
 * visible per row. Cell states come from arpCellStates on the engine's data, and clicking an empty
 * or lit cell flips that row's bit in the step's note mask. Column selections pass through
 * ArpColumnDelegates to the owner and to the matrix, which scrolls the step into view and marks
 * it. The scroll bar's value picks the first step shown, and every column is re-stepped from it.
 */
#include "arpeggio/panels/ArpMatrix.h"

#include "arpeggio/panels/ArpPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/PageState.h"

#include <algorithm>

namespace
{
constexpr juce::uint32 gridLineColour = 0xFF3E3E3E, topLineColour = 0xFF2D9C64, captionGrey = 0xFF909090;
constexpr int maxStep = arpEditableSteps;

juce::String stepCaption (int step) { return juce::String (step); }
} // namespace

// --- Delegates ---------------------------------------------------------------------

void ArpColumnDelegates::add (ArpMatrixColumnDelegate* delegate)
{
    // Null and duplicate delegates are refused, so each delegate hears a notice once.
    if (delegate != nullptr && std::find (delegates.begin(), delegates.end(), delegate) == delegates.end())
        delegates.push_back (delegate);
}

void ArpColumnDelegates::remove (ArpMatrixColumnDelegate* delegate)
{
    if (auto it = std::find (delegates.begin(), delegates.end(), delegate); it != delegates.end())
        delegates.erase (it);
}

void ArpColumnDelegates::columnSelected (int step)
{
    const auto listeners = delegates; // the selection may rebuild what listens
    for (auto* d : listeners)
        d->columnSelected (step);
}

void ArpColumnDelegates::focusEditRow (int row)
{
    const auto listeners = delegates;
    for (auto* d : listeners)
        d->focusEditRow (row);
}

// --- Header ------------------------------------------------------------------------

ArpStepHeader::~ArpStepHeader()
{
    // Uses the listener recorded by build; before build all three slots are empty, so nothing is
    // removed.
    for (auto& button : buttons)
        if (button != nullptr)
            button->removeListener (listener);
}

void ArpStepHeader::build (juce::Component& column, juce::Button::Listener& columnListener,
                           const char* const (&pictures)[3], int height, float fontHeight, int step)
{
    listener = &columnListener;
    // Makes one button per look, all with the same bounds and caption. Refresh shows only the
    // current look's button, so the look indexes double as arpHeaderNormal, arpHeaderPlaying and
    // arpHeaderSelected.
    for (int look = 0; look < 3; ++look)
    {
        auto button = std::make_unique<CustomImageButton>();
        setArpPicture (*button, pictures[look]);
        button->setBounds (0, 1, ArpMatrixColumn::width, height);
        button->setText (stepCaption (step));
        button->setFont (createAppFont (fontHeight));
        button->setJustification (juce::Justification::centred);
        // Only the normal look keeps the grey caption; playing and selected are white.
        button->setTextColour (juce::Colour (look == arpHeaderNormal ? captionGrey : 0xFFFFFFFF));
        button->addListener (listener);
        column.addAndMakeVisible (*button);
        buttons[(size_t) look] = std::move (button);
    }
}

void ArpStepHeader::setStep (int step)
{
    for (auto& button : buttons)
        if (button != nullptr && button->getText() != stepCaption (step))
            button->setText (stepCaption (step));
}

bool ArpStepHeader::setSelected (bool shouldBeSelected)
{
    // Returns whether anything changed, so columns repaint only then.
    if (shouldBeSelected == selected)
        return false;
    selected = shouldBeSelected;
    refresh();
    return true;
}

bool ArpStepHeader::setPlaying (bool shouldBePlaying)
{
    if (shouldBePlaying == playing)
        return false;
    playing = shouldBePlaying;
    refresh();
    return true;
}

int ArpStepHeader::visibleLook() const { return selected ? arpHeaderSelected : (playing ? arpHeaderPlaying : arpHeaderNormal); }

void ArpStepHeader::refresh()
{
    // Selection wins over playing.
    const int shown = visibleLook();
    for (int look = 0; look < 3; ++look)
        if (auto& button = buttons[(size_t) look])
            button->setVisible (look == shown);
}

bool ArpStepHeader::owns (const juce::Button* button) const
{
    return button != nullptr && std::any_of (buttons.begin(), buttons.end(), [button] (auto& b) { return b.get() == button; });
}

// --- Column ------------------------------------------------------------------------

ArpMatrixColumn::ArpMatrixColumn (ArpMatrix& owningMatrix, int columnStep) : matrix (owningMatrix), step (columnStep) {}

ArpMatrixColumn::~ArpMatrixColumn()
{
    for (auto& layer : cellButtons)
        for (auto& button : layer)
            if (button != nullptr)
                button->removeListener (this);
}

void ArpMatrixColumn::buildHeader() { header.build (*this, *this, ArpPictures::Headers, 38, 22.0f, step); }

void ArpMatrixColumn::buildCells()
{
    // Row 0 sits lowest at y 456, and each higher row is one rowHeight above it. Each cell stacks
    // three layered buttons with the same bounds.
    for (int r = 0; r < arpGridRows; ++r)
        for (int layer = 0; layer < 3; ++layer)
        {
            auto button = std::make_unique<juce::ImageButton>();
            setArpPicture (*button, ArpPictures::Cells[layer], juce::Colour (0x40FFFFFF));
            button->setBounds (0, 456 - rowHeight * r, width, rowHeight);
            button->addListener (this);
            addAndMakeVisible (*button);
            cellButtons[(size_t) layer][(size_t) r] = std::move (button);
        }
}

void ArpMatrixColumn::rebuild()
{
    // The buttons must exist before the refreshes can show or hide them.
    buildHeader();
    buildCells();
    refreshCells();
    refreshHeader();
}

void ArpMatrixColumn::setStep (int newStep)
{
    step = newStep;
    header.setStep (step);
    // The selected and playing flags come from the matrix, so a column moved to another step takes
    // on that step's looks.
    setSelected (step == matrix.getSelectedStep());
    setPlaying (step == matrix.getPlayingStep());
    computeCellStates();
    refreshCells();
    refreshHeader();
}

void ArpMatrixColumn::setSelected (bool shouldBeSelected)
{
    if (header.setSelected (shouldBeSelected))
        repaint();
}

void ArpMatrixColumn::setPlaying (bool shouldBePlaying)
{
    if (header.setPlaying (shouldBePlaying))
        repaint();
}

void ArpMatrixColumn::setDataSource (ArpEngine* engine)
{
    dataSource = engine;
    computeCellStates();
    refreshCells();
}

void ArpMatrixColumn::computeCellStates()
{
    cellState = arpCellStates (dataSource != nullptr ? dataSource->data() : nullptr, step);
}

void ArpMatrixColumn::refreshRow (int row)
{
    if (row < 0 || row >= arpGridRows)
        return;
    for (int layer = 0; layer < 3; ++layer)
        if (auto& button = cellButtons[(size_t) layer][(size_t) row])
            button->setVisible (layer == cellState[(size_t) row]);
}

void ArpMatrixColumn::refreshCells()
{
    for (int r = 0; r < arpGridRows; ++r)
        refreshRow (r);
}

void ArpMatrixColumn::buttonClicked (juce::Button* button)
{
    if (header.owns (button))
    {
        header.setSelected (true);
        delegates.columnSelected (step);
        return;
    }

    for (int layer = 0; layer < 3; ++layer)
        for (int r = 0; r < arpGridRows; ++r)
        {
            if (button != cellButtons[(size_t) layer][(size_t) r].get())
                continue;
            auto* data = dataSource != nullptr ? dataSource->data() : nullptr;
            // Column step s edits entry s - 1. Steps beyond the table still change the shown cell,
            // but no data.
            auto* entry = data != nullptr && step >= 1 && step <= ArpData::tableSize ? &data->steps[(size_t) (step - 1)]
                                                                                    : nullptr;
            // A held cell belongs to an earlier step's tie: it only selects.
            if (layer != arpCellHeld)
            {
                const bool light = layer == arpCellEmpty;
                // Empty becomes lit and lit becomes empty. Row r is bit r of the mask, so row 3
                // sets or clears 0x0008.
                cellState[(size_t) r] = light ? arpCellLit : arpCellEmpty;
                if (entry != nullptr)
                {
                    const int mask = entry->noteMask.get();
                    entry->noteMask.set ((uint16_t) (light ? (mask | (1 << r)) : (mask & ~(1 << r))));
                    // The grid is the only place this edit shows: quitting must not lose it.
                    setArpModified (true);
                }
            }
            // Every cell click, held cells included, selects the column; then the row is redrawn
            // and the delegates are told.
            header.setSelected (true);
            refreshRow (r);
            delegates.columnSelected (step);
            return;
        }
}

// --- Matrix ------------------------------------------------------------------------

ArpMatrix::ArpMatrix (juce::Component* ownerComponent) : owner (ownerComponent) {}

ArpMatrix::~ArpMatrix()
{
    // Columns drop their link to the matrix before they are destroyed, and the scroll bar loses
    // its listener before reset.
    for (auto& column : columns)
        column->removeDelegate (this);
    columns.clear();
    if (scrollBar != nullptr)
        scrollBar->removeListener (this);
    scrollBar.reset();
}

void ArpMatrix::buildColumns()
{
    firstStep = 1;
    selectedStep = 0;
    // One column width after leftMargin stays free for the row numbers drawn in paint. Example: 17
    // widths of room give 16 columns, placed from the second slot on.
    columnCount = (getWidth() - leftMargin) / ArpMatrixColumn::width - 1;
    lastStep = columnCount;

    for (auto& column : columns)
        removeChildComponent (column.get());
    columns.clear();
    for (int s = firstStep; s <= lastStep; ++s)
    {
        auto column = std::make_unique<ArpMatrixColumn> (*this, s);
        column->setBounds (leftMargin + (s - firstStep + 1) * ArpMatrixColumn::width, 0, ArpMatrixColumn::width,
                           ArpMatrixColumn::height);
        column->buildHeader();
        column->buildCells();
        column->refreshCells();
        column->refreshHeader();
        column->addDelegate (this);
        // Each column reports a selection to both the matrix and the owner's delegate.
        column->addDelegate (ownerDelegate());
        addAndMakeVisible (*column);
        columns.push_back (std::move (column));
    }

    if (scrollBar != nullptr)
    {
        scrollBar->removeListener (this);
        removeChildComponent (scrollBar.get());
    }
    // The thumb covers the share of the 64 steps the columns show.
    const int thumb = (int) ((getWidth() - leftMargin) / (66.0 - columnCount));
    scrollBar = std::make_unique<SnappingSlider>();
    scrollBar->setRange (0.0, 66.0 - columnCount, 1.0);
    scrollBar->setSnapRange (1.0, 65.0 - columnCount);
    scrollBar->setSliderStyle (juce::Slider::LinearHorizontal);
    scrollBar->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    scrollBar->setThumbColour (juce::Colour (0xFF909090));
    scrollBar->setThumbSize ((float) thumb, 8.0f);
    // With the asynchronous notification, showStepsFromScrollBar runs later, once the listener is
    // added.
    scrollBar->setValue (1.0, juce::sendNotificationAsync);
    scrollBar->addListener (this);
    // The track starts half a thumb before leftMargin and ends half a thumb past the right edge.
    scrollBar->setBounds ((int) (leftMargin - thumb * 0.5), 495, thumb + getWidth() - leftMargin, 8);
    addAndMakeVisible (*scrollBar);
}

void ArpMatrix::setPlayingStep (int step)
{
    // Stored so that columns re-stepped later by the scroll bar can tell whether they show the
    // playing step.
    playingStep = step;
    for (auto& column : columns)
        column->setPlaying (column->getStep() == step);
}

void ArpMatrix::showStepsFromScrollBar()
{
    if (scrollBar == nullptr)
        return;
    // The 0.1 keeps a value a hair below a whole number from truncating one step low. Column k
    // then shows firstStep + k.
    firstStep = (int) (scrollBar->getValue() + 0.1);
    lastStep = firstStep + columnCount - 1;
    for (size_t k = 0; k < columns.size(); ++k)
        columns[k]->setStep (firstStep + (int) k);
}

void ArpMatrix::reloadSteps()
{
    for (auto& column : columns)
        column->setDataSource (dataSource);
}

void ArpMatrix::setDataSource (ArpEngine* engine)
{
    dataSource = engine;
    // Cell states are reloaded before the columns are re-stepped to the scroll bar's value.
    reloadSteps();
    showStepsFromScrollBar();
}

ArpMatrixColumn* ArpMatrix::findColumn (int step) const
{
    for (auto& column : columns)
        if (column->getStep() == step)
            return column.get();
    // Returns null when the step is scrolled out of view.
    return nullptr;
}

void ArpMatrix::columnSelected (int step)
{
    // Steps outside 1..arpEditableSteps are ignored, including the 0 that buildColumns leaves as
    // the selected step.
    if (step < 1 || step > maxStep)
        return;
    if (scrollBar != nullptr)
    {
        // The step comes into view: first column when it lies before, last when after.
        if (step < firstStep)
        {
            scrollBar->setValue (step, juce::dontSendNotification);
            sliderValueChanged (scrollBar.get());
        }
        else if (step > lastStep)
        {
            // Example: with 16 columns showing steps 1 to 16, selecting 20 sets the value to 5, so
            // steps 5 to 20 show and 20 is last. Because of dontSendNotification, the direct
            // sliderValueChanged call applies the change.
            scrollBar->setValue (step - columnCount + 1, juce::dontSendNotification);
            sliderValueChanged (scrollBar.get());
        }
    }
    // Set after the scroll, because re-stepped columns compare against the old selected step; the
    // loop below then marks the new one.
    selectedStep = step;
    for (auto& column : columns)
        column->setSelected (column->getStep() == step);
}

void ArpMatrix::sliderValueChanged (juce::Slider* slider)
{
    if (slider == scrollBar.get())
        showStepsFromScrollBar();
}

void ArpMatrix::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    const float w = (float) getWidth();
    const float grid = (float) (leftMargin + ArpMatrixColumn::width);
    g.setColour (juce::Colour (gridLineColour));
    // Draws rules under the header band and above the scroll bar at y 495, plus a vertical rule
    // after the row-number column.
    g.fillRect (0.0f, 38.0f, w, 1.0f);
    g.fillRect (0.0f, 494.0f, w, 1.0f);
    g.fillRect (grid, 0.0f, 1.0f, 494.0f);
    for (int i = 0; i <= columnCount; ++i)
        g.fillRect (grid + (float) (ArpMatrixColumn::width * i), 0.0f, 1.0f, 38.0f);

    g.setColour (juce::Colour (topLineColour));
    g.fillRect (0.0f, 0.0f, w, 1.0f);

    g.setColour (juce::Colour (captionGrey));
    g.setFont (createAppFont (22.0f));
    for (int n = 1; n <= arpGridRows; ++n)
        g.drawText (juce::String (n), leftMargin, 38 + ArpMatrixColumn::rowHeight * (12 - n), ArpMatrixColumn::width,
                    ArpMatrixColumn::rowHeight, juce::Justification::centred, false);
}
