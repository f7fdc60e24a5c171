#include "voice/sample/SplitView.h"

#include <algorithm>

// --- NotePlayMarkCtrl --------------------------------------------------------------------

NotePlayMarkCtrl::NotePlayMarkCtrl (int n, int v, SignControl& bar, int timeoutMs)
    : note ((juce::uint8) n), velocity ((juce::uint8) v), owner (bar)
{
    setInterceptsMouseClicks (false, false);
    if (timeoutMs > 0)
        startTimer (timeoutMs);
}

NotePlayMarkCtrl::~NotePlayMarkCtrl() { stopTimer(); }

void NotePlayMarkCtrl::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0x99000000)); }

void NotePlayMarkCtrl::timerCallback()
{
    stopTimer();
    owner.removeMark (this); // deletes this
}

// --- SignControl ---------------------------------------------------------------------------

SignControl::SignControl (SignControlsComponent* ownerComponent, bool barDrumMode)
    : drumMode (barDrumMode), owner (ownerComponent)
{
}

SignControl::~SignControl() { marks.clear(); }

ViewComponent* SignControl::view() const { return owner != nullptr ? &owner->getView() : nullptr; }

void SignControl::refreshColour()
{
    colour = split != nullptr && split->isKeyOff() ? keyOffColour : normalColour;
    repaint();
}

void SignControl::select()
{
    if (selected == 0)
    {
        selected = 1;
        repaint();
    }
}

void SignControl::deselect()
{
    if (selected != 0)
    {
        selected = 0;
        repaint();
    }
}

bool SignControl::containsNote (int note) const
{
    return split != nullptr && split->keyLow() <= note && note <= split->keyHigh();
}

bool SignControl::containsNote (int note, int v) const
{
    return containsNote (note) && split->velocityLow() <= v && v <= split->velocityHigh();
}

void SignControl::removeMarksOf (int note)
{
    for (int i = marks.size(); --i >= 0;)
        if (marks[i]->note == note)
            marks.remove (i);
}

void SignControl::removeMark (NotePlayMarkCtrl* mark) { marks.removeObject (mark); }

void SignControl::markNote (int note, int v)
{
    if (isKeyOffBar() || ! containsNote (note, v))
        return;
    removeMarksOf (note);
    auto* mark = marks.add (new NotePlayMarkCtrl (note, v, *this, 0));
    if (auto* w = view())
        w->placeMark (*mark, *this);
}

void SignControl::unmarkNote (int note)
{
    if (isKeyOffBar() || ! containsNote (note))
        return;
    for (int i = marks.size(); --i >= 0;)
    {
        if (i >= marks.size() || marks[i]->note != note)
            continue;
        const int v = marks[i]->velocity;
        marks.remove (i);
        if (auto* w = view())
            w->markReleasedNote (note, v);
    }
}

void SignControl::markReleasedNote (int note, int v)
{
    if (! isKeyOffBar() || ! containsNote (note, v))
        return;
    removeMarksOf (note);
    auto* mark = marks.add (new NotePlayMarkCtrl (note, v, *this, ViewComponent::keyOffMarkMs));
    if (auto* w = view())
        w->placeMark (*mark, *this);
}

// --- ViewComponent --------------------------------------------------------------------------

ViewComponent::~ViewComponent()
{
    // Bars may outlive the view in callers' hands: they must not point back.
    for (auto& bar : bars)
        bar->owner = nullptr;
    removeAllBars();
}

SignCallback* ViewComponent::callback() const { return owner != nullptr ? owner->callback : nullptr; }

void ViewComponent::reportSelection()
{
    if (auto* c = callback())
        c->selectionChanged (1);
}

void ViewComponent::initialise (int count, VoiceKeyboard* keys, bool drum)
{
    keyboard = keys;
    drumMode = drum;
    layerCount = count;
}

void ViewComponent::layoutBar (SignControl& bar) { bar.marks.clear(); }

std::shared_ptr<SignControl> ViewComponent::createBar (std::shared_ptr<SplitGroup> split, bool barDrumMode)
{
    auto bar = std::make_shared<SignControl> (owner, barDrumMode);
    bar->split = std::move (split);
    bar->refreshColour();
    layoutBar (*bar);
    addAndMakeVisible (*bar);
    return bar;
}

void ViewComponent::removeAllBars()
{
    for (auto& bar : bars)
        removeChildComponent (bar.get());
    bars.clear();
    selection.clear();
    current.reset();
}

void ViewComponent::rebuildBars()
{
    removeAllBars();
    if (splitSet != nullptr)
        for (int layer = 0; layer < juce::jmin (layerCount, R8iInfoUse::layerCount); ++layer)
        {
            SignControl* left = nullptr;
            for (auto& split : splitSet->layers[(size_t) layer])
            {
                auto bar = createBar (split, drumMode);
                bars.push_back (bar);
                bar->prev = left;
                if (left != nullptr)
                    left->next = bar.get();
                left = bar.get();
            }
        }
    repaint();
}

void ViewComponent::setSplitSet (std::shared_ptr<R8iInfoUse> splits)
{
    splitSet = std::move (splits);
    rebuildBars();
}

void ViewComponent::addSplit (std::shared_ptr<SplitGroup> split, bool select, int reason)
{
    auto bar = createBar (split, drumMode);
    SignControl* left = nullptr;
    SignControl* right = nullptr;
    const int low = split->keyLow();
    for (auto& other : bars)
    {
        if (other->split->layer != split->layer)
            continue;
        const int otherLow = other->split->keyLow();
        if (otherLow < low && (left == nullptr || otherLow > left->split->keyLow()))
            left = other.get();
        if (otherLow > low && (right == nullptr || otherLow < right->split->keyLow()))
            right = other.get();
    }
    bar->prev = left;
    bar->next = right;
    if (left != nullptr)
        left->next = bar.get();
    if (right != nullptr)
        right->prev = bar.get();

    bars.push_back (bar);
    if (! select)
        return;
    for (auto& other : bars)
        other->deselect();
    bar->select();
    current = bar;
    selection = { bar };
    if (auto* c = callback())
        c->selectionChanged (reason);
    if (owner != nullptr)
        owner->scrollToLayer (split->layer);
}

std::shared_ptr<SignControl> ViewComponent::findBar (const SplitGroup* split) const
{
    for (const auto& bar : bars)
        if (bar->split.get() == split)
            return bar;
    return nullptr;
}

void ViewComponent::setSelection (SignControlList newSelection, std::shared_ptr<SignControl> newCurrent)
{
    selection = std::move (newSelection);
    current = std::move (newCurrent);
}

// --- Selection ---------------------------------------------------------------------------------

void ViewComponent::markAllSelected()
{
    for (auto& bar : bars)
        bar->select();
}

void ViewComponent::markNoneSelected()
{
    for (auto& bar : bars)
        bar->deselect();
}

void ViewComponent::selectAllSplits()
{
    markAllSelected();
    selection = bars;
    if (current == nullptr && ! bars.empty())
        current = bars.front();
    reportSelection();
}

void ViewComponent::selectFirstSplit()
{
    if (bars.empty())
        return;
    markNoneSelected();
    bars.front()->select();
    setSelection ({ bars.front() }, bars.front());
    reportSelection();
}

void ViewComponent::setSplits (const std::vector<std::shared_ptr<SplitGroup>>& splits,
                               const std::shared_ptr<SplitGroup>& currentSplit)
{
    selection.clear();
    current.reset();
    for (auto& bar : bars)
    {
        if (std::find (splits.begin(), splits.end(), bar->split) != splits.end())
        {
            bar->select();
            selection.push_back (bar);
        }
        else
            bar->deselect();
    }
    if (currentSplit != nullptr)
        for (auto& bar : selection)
            if (bar->split == currentSplit)
            {
                current = bar;
                break;
            }
}

void ViewComponent::selectLayer (int layer)
{
    SignControlList chosen;
    for (auto& bar : bars)
    {
        if (bar->split->layer == layer)
        {
            bar->select();
            chosen.push_back (bar);
        }
        else
            bar->deselect();
    }
    auto newCurrent = std::find (chosen.begin(), chosen.end(), current) != chosen.end() ? current : nullptr;
    if (newCurrent == nullptr && ! chosen.empty())
        newCurrent = chosen.front();
    setSelection (std::move (chosen), std::move (newCurrent));
    reportSelection();
}

void ViewComponent::deleteSelectedSplits()
{
    std::vector<std::shared_ptr<SplitGroup>> removed;
    for (auto i = bars.size(); i-- > 0;)
    {
        auto bar = bars[i];
        if (bar->selected == 0)
            continue;
        removeChildComponent (bar.get());
        if (bar->prev != nullptr)
            bar->prev->next = bar->next;
        if (bar->next != nullptr)
            bar->next->prev = bar->prev;
        bar->prev = bar->next = nullptr;
        bars.erase (bars.begin() + (std::ptrdiff_t) i);
        removed.push_back (bar->split);
    }
    selection.clear();
    current.reset();
    if (auto* c = callback())
        c->splitsRemoved (removed);
}

// --- Editing -----------------------------------------------------------------------------------

bool ViewComponent::transposeSelectedSplits (int) { return false; }

// --- Marks ---------------------------------------------------------------------------------------

void ViewComponent::markNote (int note, int velocity)
{
    for (auto& bar : bars)
        bar->markNote (note, velocity);
}

void ViewComponent::unmarkNote (int note)
{
    for (auto& bar : bars)
        bar->unmarkNote (note);
}

void ViewComponent::markReleasedNote (int note, int velocity)
{
    for (auto& bar : bars)
        bar->markReleasedNote (note, velocity);
}

void ViewComponent::clearNoteMarks()
{
    for (auto& bar : bars)
        bar->marks.clear();
}

void ViewComponent::placeMark (NotePlayMarkCtrl& mark, SignControl& bar)
{
    mark.setBounds (bar.getLocalBounds());
    bar.addAndMakeVisible (mark);
}

// --- SignControlsComponent -------------------------------------------------------------------------

SignControlsComponent::SignControlsComponent (SignCallback* signCallback) : callback (signCallback) {}

SignControlsComponent::~SignControlsComponent() { viewport.setViewedComponent (nullptr, false); }

void SignControlsComponent::layoutRows (int layerCount, VoiceKeyboard* keyboard, bool drumMode)
{
    view.owner = this;
    viewport.setViewedComponent (&view, false);
    viewport.setBounds (getLocalBounds());
    addAndMakeVisible (viewport);
    view.setBounds (0, 0, getWidth() - 4, layerCount * ViewComponent::rowHeight);
    view.initialise (layerCount, keyboard, drumMode);
}

void SignControlsComponent::scrollToLayer (int) {}

void SignControlsComponent::resetCurrentIfNoSelection()
{
    if (view.getSelectedSplits().empty())
        view.selectFirstSplit();
}

void SignControlsComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF3E3E3E));
    if (getWidth() > 0)
        g.fillRect (0, 0, getWidth(), 1);
    if (getHeight() > 0)
        g.fillRect (getWidth() - 1, 0, 1, getHeight());
}
