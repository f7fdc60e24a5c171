#pragma once
// The step grid of a step arpeggio: one column per step, twelve rows per
// column (row r lit: the step plays held note r), a window of consecutive
// steps out of 1..64 moved by a scroll bar beneath. It marks the selected step,
// the step the preview plays and the cells a tie of an earlier step holds.
// The arpeggio is always read through the engine, so a newly opened one is
// seen at the next reload. Message thread only.
#include "arpeggio/core/ArpEngine.h"
#include "arpeggio/core/ArpStepEntry.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class ArpMatrixColumnDelegate
{
public:
    virtual ~ArpMatrixColumnDelegate() = default;
    // A column was selected (1-based step); also moves the selection to a neighbour.
    virtual void columnSelected (int step) {}
    // Moves the keyboard focus to edit row 1 (pitch), 2 (velocity) or 3 (gate)
    // of the selected step; only the professional editor acts on it.
    virtual void focusEditRow (int row) {}
};

class ArpMatrix;

// Header looks by index.
enum ArpHeaderLook
{
    arpHeaderNormal = 0,
    arpHeaderSelected = 1,
    arpHeaderPlaying = 2
};

// The three header buttons of a step column (one shown: selected over
// playing over normal) with the step number as caption.
class ArpStepHeader
{
public:
    ~ArpStepHeader();

    // The buttons (pictures by look), added to the column, which listens to them.
    void build (juce::Component& column, juce::Button::Listener& listener, const char* const (&pictures)[3],
                int height, float fontHeight, int step);
    void setStep (int step);
    // True when the flag changed (and the header was refreshed).
    bool setSelected (bool selected);
    bool setPlaying (bool playing);
    bool isSelected() const { return selected; }
    bool isPlaying() const { return playing; }
    int visibleLook() const;
    void refresh();
    bool owns (const juce::Button* button) const;
    CustomImageButton* getButton (int look) const { return buttons[(size_t) look].get(); }

private:
    std::array<std::unique_ptr<CustomImageButton>, 3> buttons;
    juce::Button::Listener* listener = nullptr;
    bool selected = false, playing = false;
};

// Delegates of a column, in the order added, without duplicates or nulls.
class ArpColumnDelegates
{
public:
    void add (ArpMatrixColumnDelegate* delegate);
    void remove (ArpMatrixColumnDelegate* delegate);
    void columnSelected (int step);
    void focusEditRow (int row);

private:
    std::vector<ArpMatrixColumnDelegate*> delegates;
};

class ArpMatrixColumn : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int width = 40, height = 494, rowHeight = 38;

    ArpMatrixColumn (ArpMatrix& matrix, int step);
    ~ArpMatrixColumn() override;

    void buildHeader();
    void buildCells();
    void rebuild();

    // Shows another step; the selected and playing marks are the matrix's for
    // that step, since they belong to steps, not to columns.
    void setStep (int step);
    int getStep() const { return step; }
    void setSelected (bool selected);
    void setPlaying (bool playing);
    bool isSelected() const { return header.isSelected(); }
    bool isPlaying() const { return header.isPlaying(); }
    void setDataSource (ArpEngine* engine);

    void addDelegate (ArpMatrixColumnDelegate* delegate) { delegates.add (delegate); }
    void removeDelegate (ArpMatrixColumnDelegate* delegate) { delegates.remove (delegate); }

    void computeCellStates();
    void refreshHeader() { header.refresh(); }
    void refreshRow (int row);
    void refreshCells();

    int getCellState (int row) const { return cellState[(size_t) row]; }
    CustomImageButton* getHeaderButton (int look) const { return header.getButton (look); }
    juce::ImageButton* getCellButton (int layer, int row) const { return cellButtons[(size_t) layer][(size_t) row].get(); }
    // The look whose header shows.
    int visibleHeader() const { return header.visibleLook(); }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics&) override {}

private:
    ArpMatrix& matrix;
    int step;
    ArpColumnDelegates delegates;
    ArpStepHeader header;
    std::array<std::array<std::unique_ptr<juce::ImageButton>, arpGridRows>, 3> cellButtons;
    std::array<int, arpGridRows> cellState {};
    ArpEngine* dataSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpMatrixColumn)
};

class ArpMatrix : public juce::Component,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public ArpMatrixColumnDelegate
{
public:
    explicit ArpMatrix (juce::Component* owner);
    ~ArpMatrix() override;

    // Called once by the owner after it has set the bounds (and the margin).
    virtual void buildColumns();
    virtual void setPlayingStep (int step);
    virtual void showStepsFromScrollBar();
    virtual void reloadSteps();

    void setDataSource (ArpEngine* engine);
    ArpEngine* getDataSource() const { return dataSource; }

    void columnSelected (int step) override;

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button*) override {}
    void paint (juce::Graphics& g) override;

    int getLeftMargin() const { return leftMargin; }
    int getColumnCount() const { return columnCount; }
    int getFirstStep() const { return firstStep; }
    int getLastStep() const { return lastStep; }
    int getSelectedStep() const { return selectedStep; }
    int getPlayingStep() const { return playingStep; }
    int getNumColumns() const { return (int) columns.size(); }
    ArpMatrixColumn* getColumn (int index) const { return columns[(size_t) index].get(); }
    // The column showing that step, or null.
    ArpMatrixColumn* findColumn (int step) const;
    SnappingSlider* getScrollBar() const { return scrollBar.get(); }

protected:
    // The owner as a column delegate, when it is one.
    ArpMatrixColumnDelegate* ownerDelegate() const { return dynamic_cast<ArpMatrixColumnDelegate*> (owner); }

    juce::Component* owner;
    int leftMargin = 0;
    int columnCount = 0;
    int firstStep = 1, lastStep = 0;
    int selectedStep = 0;
    int playingStep = 0; // 0 while nothing plays
    std::vector<std::unique_ptr<ArpMatrixColumn>> columns;
    std::unique_ptr<SnappingSlider> scrollBar;
    ArpEngine* dataSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpMatrix)
};
