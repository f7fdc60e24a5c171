/*
 * Implements the text fields: each editor sends presses and drags through a MiddleLineDragger,
 * which turns the pointer's horizontal position on the field's middle line into caret steps and a
 * selection. CustomTextEditor adds vertical centring from its stored font and justification, a
 * tooltip translated again on paint once the language changes, arrow keys handed to delegates, and
 * a selection that a focusing click keeps. NumTextEditor reads, clamps and commits its text, and
 * passes each committed value to its linked VSlider.
 */
#include "controls/CustomTextEditor.h"
#include "controls/CustomSliders.h"
#include "shared/LanguageManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

// --- dragging on the middle line ----------------------------------------------------

namespace
{
// Reads the index at the vertical middle, so a press or drag above or below the text line still
// hits a character by its x alone.
int indexOnMiddleLine (const juce::TextEditor& editor, const juce::MouseEvent& e)
{
    return editor.getTextIndexAt (e.getPosition().x, editor.getHeight() / 2);
}
} // namespace

// Starts a drag: the caret goes to the pressed index with nothing selected, and both ends of the
// drag are set there.
void MiddleLineDragger::press (juce::TextEditor& editor, const juce::MouseEvent& e)
{
    const int index = indexOnMiddleLine (editor, e);
    editor.setCaretPosition (index);
    dragAnchor = dragEnd = index;
}

// Moves the selection end from dragEnd to the index under the pointer one character at a time,
// each step its own undo transaction. When the pointer turns back toward the anchor on the same
// side, the caret restarts at the anchor and steps out again: for anchor 2, end 6 and pointer 4,
// it restarts at 2 and steps right twice, selecting 2 to 4.
void MiddleLineDragger::drag (juce::TextEditor& editor, const juce::MouseEvent& e,
                              const std::function<void()>& newTransaction)
{
    const int a = indexOnMiddleLine (editor, e);
    const auto step = [&] (bool right) {
        newTransaction();
        if (right)
            editor.moveCaretRight (false, true);
        else
            editor.moveCaretLeft (false, true);
    };
    const auto restart = [&] {
        editor.setCaretPosition (dragAnchor);
        dragEnd = dragAnchor;
    };

    if (a > dragAnchor)
    {
        if (a < dragEnd)
            restart();
        for (int i = std::abs (a - dragEnd); --i >= 0;)
            step (true);
    }
    else if (a == dragAnchor)
    {
        // Back on the anchor: steps toward it as many times as the end lay away from it, leaving
        // nothing selected.
        for (int i = std::abs (dragEnd - dragAnchor); --i >= 0;)
            step (dragEnd < dragAnchor);
    }
    else
    {
        // Mirror of the right side: for anchor 5, end 1 and pointer 3, it restarts at 5 and steps
        // left twice.
        if (dragEnd < a)
            restart();
        for (int i = std::abs (a - dragEnd); --i >= 0;)
            step (false);
    }
    // Recorded after the steps, so the next drag event counts from here.
    dragEnd = a;
}

// --- newTextEditor ---------------------------------------------------------------------

void newTextEditor::mouseDown (const juce::MouseEvent& e) { dragger.press (*this, e); }

void newTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    dragger.drag (*this, e, [this] { newTransaction(); });
}

void newTextEditor::focusLost (FocusChangeType cause)
{
    // Drops any selection by moving the caret to the end before the framework handles the loss.
    moveCaretToEnd (false);
    juce::TextEditor::focusLost (cause);
}

// --- CustomTextEditor ------------------------------------------------------------------

CustomTextEditor::CustomTextEditor()
{
    // The height is still zero here, so the centring in resized does nothing until the field gets
    // a real size.
    setBorder (border);
    resized();
}

void CustomTextEditor::addDelegate (CustomTextEditorDelegate* delegate)
{
    // A null pointer and an already added delegate are ignored, so each delegate is called once
    // per event.
    if (delegate != nullptr && std::find (delegates.begin(), delegates.end(), delegate) == delegates.end())
        delegates.push_back (delegate);
}

void CustomTextEditor::removeDelegate (CustomTextEditorDelegate* delegate)
{
    if (auto it = std::find (delegates.begin(), delegates.end(), delegate); it != delegates.end())
        delegates.erase (it);
}

void CustomTextEditor::setFont (const juce::Font& f)
{
    // The font is kept for the centring arithmetic and is applied to the text already present, not
    // only to text typed later.
    font = f;
    juce::TextEditor::setFont (f);
    applyFontToAllText (f);
    centreTextVertically();
}

void CustomTextEditor::setJustification (juce::Justification justification)
{
    juce::TextEditor::setJustification (justification);
    centreTextVertically();
}

void CustomTextEditor::centreTextVertically()
{
    const int h = getHeight();
    if (h <= 0)
        return;
    // A justification without the top flag makes the editor centre (or bottom)
    // the line itself, below the top indent: an indent as well would move the
    // text down twice and cut its descenders.
    const bool editorPlacesLine = ! getJustificationType().testFlags (juce::Justification::top);
    // Left indent 4. With a top justification the top indent centres the font's height: height 24
    // and font 14 give (24 - 14) / 2 = 5.
    setIndents (4, editorPlacesLine ? 0 : (h - (int) font.getHeight()) / 2);
    repaint();
}

void CustomTextEditor::setTooltipKey (const juce::String& key)
{
    // Sets no tooltip itself: paint compares this stamp with the current language and rewrites the
    // tooltip once they differ.
    tooltipKey = key;
    languageStamp = LanguageManager::getInstance()->getLanguage();
}

void CustomTextEditor::paint (juce::Graphics& g)
{
    // The field's own area, inside a one-pixel margin, in its background colour.
    g.setColour (findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (getLocalBounds().reduced (1));

    auto* lm = LanguageManager::getInstance();
    // While the stamp is still 0, as before any setTooltipKey, nothing is translated.
    if (languageStamp != 0 && languageStamp != lm->getLanguage())
    {
        languageStamp = lm->getLanguage();
        if (tooltipKey.isNotEmpty())
            setTooltip (lm->translate (tooltipKey.toStdString()));
    }
}

// Arrow keys go only to the delegates and are always reported handled, even with no delegate, so
// they never move the caret; every other key goes to the framework.
bool CustomTextEditor::keyPressed (const juce::KeyPress& key)
{
    using Slot = void (CustomTextEditorDelegate::*) (CustomTextEditor*);
    Slot slot = nullptr;
    if (key.isKeyCode (juce::KeyPress::upKey))
        slot = &CustomTextEditorDelegate::textEditorUpKeyPressed;
    else if (key.isKeyCode (juce::KeyPress::downKey))
        slot = &CustomTextEditorDelegate::textEditorDownKeyPressed;
    else if (key.isKeyCode (juce::KeyPress::leftKey))
        slot = &CustomTextEditorDelegate::textEditorLeftKeyPressed;
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        slot = &CustomTextEditorDelegate::textEditorRightKeyPressed;
    if (slot == nullptr)
        return juce::TextEditor::keyPressed (key);

    const auto listeners = delegates; // a delegate may remove itself
    for (auto* d : listeners)
        (d->*slot) (this);
    return true;
}

void CustomTextEditor::setSelectAllWhenFocused (bool shouldSelectAll)
{
    // Kept here as well, because focusGained needs it to recognise a focusing click.
    selectAllWhenFocused = shouldSelectAll;
    juce::TextEditor::setSelectAllWhenFocused (shouldSelectAll);
}

void CustomTextEditor::focusGained (FocusChangeType cause)
{
    // The focus comes before the press that brought it: the press must not
    // put the caret where it landed over the selection made here.
    focusedByThisPress = selectAllWhenFocused && cause == focusChangedByMouseClick && isMouseButtonDown();
    // The flag is set before the framework's focus handling, which makes the select-all selection
    // that the coming press must keep.
    juce::TextEditor::focusGained (cause);
    const auto listeners = delegates;
    for (auto* d : listeners)
        d->textEditorFocusGained (this);
}

void CustomTextEditor::focusLost (FocusChangeType cause)
{
    focusedByThisPress = false;
    // Calls the framework directly, passing over newTextEditor's move to the end; the caret then
    // goes to the start.
    juce::TextEditor::focusLost (cause);
    setCaretPosition (0);
}

void CustomTextEditor::mouseDown (const juce::MouseEvent& e)
{
    // Skipped for the focusing press, so the dragger does not collapse the selection to a caret.
    if (! focusedByThisPress)
        newTextEditor::mouseDown (e);
}

void CustomTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! focusedByThisPress)
        newTextEditor::mouseDrag (e);
}

void CustomTextEditor::mouseUp (const juce::MouseEvent& e)
{
    if (! focusedByThisPress)
    {
        // An ordinary release goes straight to the framework.
        juce::TextEditor::mouseUp (e);
        return;
    }
    focusedByThisPress = false;
    // The framework's release places the caret once the caret timer has seen
    // the focus, as after a slow press: keep the selection all the same.
    const auto kept = getHighlightedRegion();
    juce::TextEditor::mouseUp (e);
    if (getHighlightedRegion() != kept)
        setHighlightedRegion (kept);
}

void CustomTextEditor::resized()
{
    juce::TextEditor::resized();
    // Each new height recomputes the top indent.
    centreTextVertically();
}

// --- ImageTextEditor -------------------------------------------------------------------

namespace
{
void styleAsImageField (juce::TextEditor& editor)
{
    // Shared look of the picture-backed fields: light grey text, white highlighted text, a fully
    // transparent outline and centred text.
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFC8C8C8));
    editor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00FFFFFF));
    editor.setJustification (juce::Justification::centred);
}
} // namespace

ImageTextEditor::ImageTextEditor() { styleAsImageField (*this); }

void ImageTextEditor::mouseDown (const juce::MouseEvent& e)
{
    // Repaints first; the dragger then takes the press in place of the framework's own mouseDown.
    repaint();
    dragger.press (*this, e);
}

void ImageTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    dragger.drag (*this, e, [this] { newTransaction(); });
}

void ImageTextEditor::paint (juce::Graphics& g)
{
    // The picture is stretched over the whole bounds; without one the field is filled transparent,
    // unlike NumTextEditor, which fills black.
    if (hasPicture)
        g.drawImage (picture, getLocalBounds().toFloat());
    else
        g.fillAll (juce::Colour (0x00000000));
}

// --- NumTextEditor ---------------------------------------------------------------------

NumTextEditor::NumTextEditor()
{
    styleAsImageField (*this);
    // At most three characters, drawn only from the listed set.
    setInputRestrictions (3, "-1-2-3-4-5-6-7-8-90123456789+1+2+3+4+5+6+7+8+9");
}

void NumTextEditor::setPicture (const juce::Image& newPicture)
{
    hasPicture = true;
    picture = newPicture;
    repaint();
}

void NumTextEditor::setValue (int value)
{
    // Without a linked slider the call does nothing, not even to the text.
    if (linkedSlider != nullptr)
        linkedSlider->setValue (value, true);
}

int NumTextEditor::valueOfText (const juce::String& text)
{
    // strtol stops at the first character that is not a digit and gives 0 for text without a
    // number: "+5" gives 5, while "" and "-" give 0. The long result is then clamped into int
    // range.
    const long v = std::strtol (text.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, v);
}

void NumTextEditor::mouseDown (const juce::MouseEvent& e)
{
    repaint();
    // onMouseDown runs before the dragger takes the press.
    if (onMouseDown)
        onMouseDown();
    dragger.press (*this, e);
}

void NumTextEditor::mouseDrag (const juce::MouseEvent& e)
{
    dragger.drag (*this, e, [this] { newTransaction(); });
}

void NumTextEditor::enablementChanged()
{
    // A disabled field is drawn at 178/255, about 70% opacity; setAlpha runs only when the alpha
    // changes.
    const float alpha = isEnabled() ? 1.0f : 178.0f / 255.0f;
    if (getAlpha() != alpha)
        setAlpha (alpha);
}

void NumTextEditor::paint (juce::Graphics& g)
{
    if (hasPicture)
        g.drawImage (picture, getLocalBounds().toFloat());
    else
        g.fillAll (juce::Colour (0xFF000000));
}

// With limits 0..127: 200 gives 127, -3 gives 0, and 50 stays 50.
int NumTextEditor::clamped (int value) const { return value < minimum ? minimum : juce::jmin (value, maximum); }

void NumTextEditor::commitValue (int value)
{
    // Writes the committed number with change notification, then hands it to the slider, whose
    // setValue with notify reaches its value callback.
    setText (juce::String (value), true);
    if (linkedSlider != nullptr)
        linkedSlider->setValue (value, true);
}

bool NumTextEditor::keyPressed (const juce::KeyPress& key)
{
    // Held as 64 bits, so v + 1 cannot overflow at INT_MAX. Up at 127 with a maximum of 127 stays
    // 127; Return commits the typed number clamped.
    const juce::int64 v = valueOfText (getText());
    if (key.isKeyCode (juce::KeyPress::upKey))
        commitValue (v + 1 <= maximum ? (int) (v + 1) : maximum);
    else if (key.isKeyCode (juce::KeyPress::downKey))
        commitValue (v - 1 >= minimum ? (int) (v - 1) : minimum);
    else if (key.isKeyCode (juce::KeyPress::returnKey))
        commitValue (clamped ((int) v));
    else
        return juce::TextEditor::keyPressed (key);
    return true;
}

void NumTextEditor::focusLost (FocusChangeType)
{
    const auto trimmed = getText().trim();
    // Empty text or a lone sign counts as no number. Anything else is read by valueOfText and
    // committed clamped, so "300" with a maximum of 127 becomes 127.
    const bool noNumber = getText().isEmpty() || trimmed == "+" || trimmed == "-";
    // Without a slider there is no value to restore: the field reads as 0, clamped.
    if (noNumber && linkedSlider != nullptr)
        setText (linkedSlider->getValueText(), true);
    else
        commitValue (clamped (valueOfText (getText())));
}
