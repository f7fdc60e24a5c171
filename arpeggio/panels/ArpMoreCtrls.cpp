/*
 * Builds and runs the panel of an arpeggio's playing parameters. buildControls creates the
 * captions, combo boxes, number fields and switches once. refresh copies the current parameters
 * into them without notifications. The listener callbacks send the user's edits back through the
 * engine and mark the arpeggio modified. refresh does nothing until buildControls has made the
 * rate box, and the callbacks use the controls without null checks. Box ids are one more than the
 * stored index, except the rate box, whose ids index rateCodes, and the range box, whose ids equal
 * the range.
 */
#include "arpeggio/panels/ArpMoreCtrls.h"

#include "arpeggio/core/ArpStepEntry.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"
#include "shared/PageState.h"

namespace
{
const juce::Colour grey (0xFF909090);
constexpr float fontHeight = 22.0f;
// Indexed by the stored type minus one, so types 1 to 8 each pick a caption key; refresh shows an
// empty title for any other type.
const char* const typeKeys[] = { "Up", "Down", "Alt_1", "Alt_2", "AsPlayed", "Random", "Arp_Type_Step", "Arp_Type_Phrase" };
// Rate box ids 1..6 in the order of these codes: quarter, eighth, sixteenth, and their triplets.
constexpr int rateCodes[] = { 2, 3, 4, 9, 10, 11 };
// Caption keys in the same order as rateCodes, so box id i + 1 shows rateKeys[i] and stores
// rateCodes[i].
const char* const rateKeys[] = { "1_4", "1_8", "1_16", "1_4_Tri", "1_8_Tri", "1_16_Tri" };
// Indexed by the stored octave mode, shown as box id mode + 1; refresh selects nothing for a mode
// above 5.
const char* const octaveModeKeys[] = { "Octave_Up",    "Octave_Down",  "Octave_UpDown",
                                       "Octave_Alt_1", "Octave_Alt_2", "Octave_Paralled" };
// Indexed by the stored velocity mode, shown as box id mode + 1.
const char* const velocityModeKeys[] = { "Auto", "VelocityAsKey", "Fixed" };
// The length box's only item; a stored length of 0 selects it, and choosing it stores 0.
constexpr int autoLengthId = 1;

// Integer division rounds the offset down: centre x 84 and width 135 give a left edge of 84 - 67 =
// 17.
juce::Rectangle<int> centredAt (juce::Point<int> centre, int width, int height)
{
    return { centre.x - width / 2, centre.y - height / 2, width, height };
}
} // namespace

ArpMoreCtrls::ArpMoreCtrls (juce::Component* ownerComponent) : owner (ownerComponent)
{
    setSize (panelWidth, panelHeight);
}

// Unregisters from each box and field that exists; the null checks cover a panel destroyed before
// buildControls ran.
ArpMoreCtrls::~ArpMoreCtrls()
{
    for (auto* box : { rateBox.get(), lengthBox.get(), octaveModeBox.get(), octaveRangeBox.get(), velocityModeBox.get() })
        if (box != nullptr)
            box->removeListener (this);
    for (auto* field : { lengthField.get(), gateField.get(), swingField.get(), valueField.get(), minField.get(), maxField.get() })
        if (field != nullptr)
            field->removeListener (this);
}

// Goes through the engine and then its data, so a missing engine and missing data both give null;
// each handler checks this before touching the engine.
ArpParameters* ArpMoreCtrls::params() const
{
    auto* data = engine != nullptr ? engine->data() : nullptr;
    return data != nullptr ? &data->parameters : nullptr;
}

// The reference is taken before the owning pointer moves into decorations; the label itself stays
// put, so the caller can record it in fieldCaptions for the panel's life.
CustomLabel& ArpMoreCtrls::addLabel (const char* key, juce::Rectangle<int> bounds, int justification)
{
    auto label = makeArpLabel (key, bounds, fontHeight, justification, grey);
    auto& shown = *label;
    addAndMakeVisible (shown);
    decorations.push_back (std::move (label));
    return shown;
}

// The backing is added first so the field lies above it. The field accepts digits only, up to
// maxLength of them. The backing is recorded so showVelocityFields can hide both together. The
// field's owner is the caller's member, not decorations.
CustomTextEditor& ArpMoreCtrls::addField (std::unique_ptr<CustomTextEditor>& field, juce::Rectangle<int> bounds,
                                          int maxLength, const char* backing)
{
    auto picture = makeArpBacking (backing, bounds);
    addAndMakeVisible (*picture);
    auto* backingPicture = picture.get();
    decorations.push_back (std::move (picture));
    field = makeArpField (bounds, fontHeight, maxLength, "0123456789", grey);
    fieldBackings[field.get()] = backingPicture;
    field->addListener (this);
    addAndMakeVisible (*field);
    return *field;
}

// Same order as addField, backing below and box above, but the backing is not recorded because no
// box in this panel is ever hidden.
CustomComboBox& ArpMoreCtrls::addBox (std::unique_ptr<CustomComboBox>& box, juce::Rectangle<int> bounds,
                                      const char* backing)
{
    auto picture = makeArpBacking (backing, bounds);
    addAndMakeVisible (*picture);
    decorations.push_back (std::move (picture));
    box = makeArpComboBox (bounds, fontHeight, grey);
    box->addListener (this);
    addAndMakeVisible (*box);
    return *box;
}

void ArpMoreCtrls::buildControls()
{
    // Added before every other child, so each later control is drawn over it.
    auto background = makeArpBacking (ArpPictures::ControlsBackground, { 8, 8, 784, 368 });
    addAndMakeVisible (*background);
    decorations.push_back (std::move (background));

    // Wider than a label's usual 80 pixels: it holds the type's whole name.
    typeTitle = makeArpTextLabel ({}, centredAt ({ 400, 23 }, 300, 30), fontHeight, juce::Justification::centred, grey);
    addAndMakeVisible (*typeTitle);

    const int right = juce::Justification::centredRight, centre = juce::Justification::centred;
    // The rows keep the order and the heights they are given, but not all of
    // their x places: the longest translations ("Comprimento", "1/16 tercina",
    // "Automatisch", "Arriba-abajo") need their boxes 110 wide and their
    // captions up to 96, and every caption stays a few pixels off the control
    // beside it. So the first row is packed from the left, its fields and
    // their "%" signs following, and in the second row the octave and
    // velocity columns move right of the switches' captions.
    addLabel ("Rate", { 10, 109, 86, 22 }, right);
    auto& rate = addBox (rateBox, { 100, 105, 110, 30 }, ArpPictures::Field110);
    // Ids 1 to 6, so comboBoxChanged can index rateCodes with id - 1.
    for (int i = 0; i < 6; ++i)
        addArpItem (rate, rateKeys[i], i + 1);

    addLabel ("Length", { 214, 109, 96, 22 }, right);
    auto& length = addBox (lengthBox, { 314, 105, 110, 30 }, ArpPictures::Field110);
    // Editable so a number can be typed besides choosing Auto; comboBoxChanged sends any typed
    // text through lengthField.
    length.setEditableText (true);
    addArpItem (length, "Auto", autoLengthId);
    // Carries a length typed into the box to the same check as the other fields.
    lengthField = makeArpField ({ 314, 105, 110, 30 }, fontHeight, 3, "0123456789", grey);
    // Added but never made visible: it only holds typed length text while commitField checks it.
    addChildComponent (*lengthField);

    // The gate field is 60 wide like the other three-digit fields, which
    // leaves its caption the room "Gate-Zeit" needs at its size.
    addLabel ("Gate", { 428, 109, 84, 22 }, right);
    addField (gateField, { 516, 105, 60, 30 }, 3, ArpPictures::Field60);
    addLabel ("Swing", { 606, 109, 58, 22 }, right);
    addField (swingField, { 668, 105, 80, 30 }, 2, ArpPictures::Field80);
    // Each sign sits 6 pixels right of its field: 516 + 60 + 6 = 582 for gate, 668 + 80 + 6 = 754
    // for swing.
    for (int x : { 582, 754 })
    {
        auto percent = makeArpTextLabel ("%", { x, 105, 20, 30 }, fontHeight, juce::Justification::centredLeft, grey);
        addAndMakeVisible (*percent);
        decorations.push_back (std::move (percent));
    }

    addLabel ("Play", { 86, 207, 160, 22 }, centre);
    const std::pair<ArpSwitch*, const char*> switches[] = { { &sortSwitch, "Sort" }, { &latchSwitch, "Latch" },
                                                            { &keySoundSwitch, "Key_Sound" }, { &keySyncSwitch, "Key_Sync" } };
    // Two columns and two rows: sort and latch above, key sound and key sync below, each 135 by 40
    // around its point.
    const juce::Point<int> switchCentres[] = { { 84, 275 }, { 240, 275 }, { 84, 334 }, { 240, 334 } };
    for (size_t i = 0; i < 4; ++i)
    {
        switches[i].first->build (*this, *this, centredAt (switchCentres[i], 135, 40), fontHeight);
        switches[i].first->setCaptionKey (switches[i].second);
    }

    addLabel ("Octave", { 372, 207, 80, 22 }, centre);
    addLabel ("Type", { 311, 264, 75, 22 }, right);
    auto& octaveMode = addBox (octaveModeBox, { 390, 260, 110, 30 }, ArpPictures::Field110);
    for (int i = 0; i < 6; ++i)
        addArpItem (octaveMode, octaveModeKeys[i], i + 1);
    addLabel ("Range", { 311, 323, 75, 22 }, right);
    auto& range = addBox (octaveRangeBox, { 390, 319, 90, 30 }, ArpPictures::Field90);
    // The caption doubles as the id, so range 3 is id 3 and comboBoxChanged stores the id as it
    // is.
    for (const char* key : { "1", "2", "3", "4" })
        addArpItem (range, key, juce::String (key).getIntValue());

    addLabel ("Velocity", { 584, 207, 120, 22 }, centre);
    addLabel ("Type", { 504, 264, 56, 22 }, right);
    auto& velocityMode = addBox (velocityModeBox, { 564, 260, 110, 30 }, ArpPictures::Field110);
    for (int i = 0; i < 3; ++i)
        addArpItem (velocityMode, velocityModeKeys[i], i + 1);
    // Each of these captions shows only while its field does.
    auto& valueCaption = addLabel ("Value", { 504, 323, 56, 22 }, right);
    // Keyed by the field addField returns, so showVelocityFields and getFieldCaption find the
    // caption from the field alone.
    fieldCaptions[&addField (valueField, { 564, 319, 60, 30 }, 3, ArpPictures::Field60)] = &valueCaption;
    auto& minCaption = addLabel ("Min", { 678, 264, 42, 22 }, right);
    fieldCaptions[&addField (minField, { 724, 260, 60, 30 }, 3, ArpPictures::Field60)] = &minCaption;
    auto& maxCaption = addLabel ("Max", { 678, 323, 42, 22 }, right);
    fieldCaptions[&addField (maxField, { 724, 319, 60, 30 }, 3, ArpPictures::Field60)] = &maxCaption;
}

// Shows the new engine's values at once; with a null engine refresh returns without touching the
// controls.
void ArpMoreCtrls::setEngine (ArpEngine* newEngine)
{
    engine = newEngine;
    refresh();
}

// Fixed shows only the value field, as-key shows min and max, auto shows none; a mode outside the
// three leaves visibility as it was.
void ArpMoreCtrls::showVelocityFields (int mode)
{
    if (mode < velocityAuto || mode > velocityFixed)
        return;
    // A hidden field takes its backing picture and its caption with it.
    auto showField = [this] (CustomTextEditor& field, bool visible) {
        field.setVisible (visible);
        if (auto* backing = fieldBackings[&field])
            backing->setVisible (visible);
        if (auto* caption = fieldCaptions[&field])
            caption->setVisible (visible);
    };
    showField (*valueField, mode == velocityFixed);
    showField (*minField, mode == velocityAsKey);
    showField (*maxField, mode == velocityAsKey);
}

// A stored length of 0 means automatic and selects Auto; any other length becomes the box's text,
// matching no item. Neither notifies, so comboBoxChanged does not store it back.
void ArpMoreCtrls::showLength()
{
    const auto* p = params();
    if (p == nullptr)
        return;
    if (p->length == 0)
        lengthBox->setSelectedId (autoLengthId, juce::dontSendNotification);
    else
        lengthBox->setText (juce::String (p->length), juce::dontSendNotification);
}

// Writes every control without notifications, so nothing here reaches the engine or marks the
// arpeggio modified. A stored value outside a box's list selects id 0, which leaves the box with
// no selection.
void ArpMoreCtrls::refresh()
{
    const auto* p = params();
    // The rate box stands for every control buildControls makes; all of them are used below
    // unchecked.
    if (p == nullptr || rateBox == nullptr)
        return;
    auto* lm = LanguageManager::getInstance();

    // A type of 3 reads typeKeys[2], Alt_1; the key is stored beside the translated text.
    if (p->type >= 1 && p->type <= 8)
    {
        typeTitle->setText (lm->translate (typeKeys[p->type - 1]), juce::dontSendNotification);
        typeTitle->setTextKey (typeKeys[p->type - 1]);
    }
    else
    {
        typeTitle->setText ({}, juce::dontSendNotification);
        typeTitle->setTextKey ({});
    }

    // Stays 0 when no code matches, so nothing is selected; a rate of 10 matches index 4 and
    // selects id 5, the eighth triplet.
    int rateId = 0;
    for (int i = 0; i < 6; ++i)
        if (rateCodes[i] == p->rate)
            rateId = i + 1;
    rateBox->setSelectedId (rateId, juce::dontSendNotification);

    showLength();
    gateField->setText (juce::String (p->gate), false);
    swingField->setText (juce::String (p->swing), false);

    // Sort is stored as a number and shows on for any nonzero value; buttonClicked writes only 1
    // or 0.
    sortSwitch.show (p->sort() != 0);
    latchSwitch.show (p->latch());
    keySoundSwitch.show (p->keySound());
    keySyncSwitch.show (p->keySync());
    // Sort and key sync belong to step arpeggios; once off they stay off for the panel's life.
    if (p->type != arpStep)
    {
        sortSwitch.setEnabled (false);
        keySyncSwitch.setEnabled (false);
    }

    // Mode 0 selects id 1 and mode 5 id 6; anything higher shows no selection.
    octaveModeBox->setSelectedId (p->octaveMode <= 5 ? p->octaveMode + 1 : 0, juce::dontSendNotification);
    // Both alternate octave items follow the engine's answer on each refresh, so they are enabled
    // again when it allows them.
    const bool altOctaves = engine->allowsAltOctaves();
    octaveModeBox->setItemEnabled (octaveAlt1 + 1, altOctaves);
    octaveModeBox->setItemEnabled (octaveAlt2 + 1, altOctaves);
    octaveRangeBox->setSelectedId (p->octaveRange >= 1 && p->octaveRange <= 4 ? p->octaveRange : 0,
                                   juce::dontSendNotification);

    // The Auto item is disabled for types from arpUp to arpRandom and enabled for the others.
    velocityModeBox->setItemEnabled (velocityAuto + 1, ! (p->type >= arpUp && p->type <= arpRandom));
    velocityModeBox->setSelectedId (p->velocityMode <= velocityFixed ? p->velocityMode + 1 : 0,
                                    juce::dontSendNotification);
    showVelocityFields (p->velocityMode);

    // The fields are filled whether shown or not, so a later mode change reveals current values.
    valueField->setText (juce::String (p->fixedVelocity), false);
    minField->setText (juce::String (p->velocityMin), false);
    maxField->setText (juce::String (p->velocityMax), false);
}

// Finds the switch owning the pressed button; pressing its off button turns it on. The engine
// stores the change, the switch redraws to match, and the arpeggio is marked modified. A button
// owned by no switch is ignored.
void ArpMoreCtrls::buttonClicked (juce::Button* button)
{
    auto* p = params();
    if (p == nullptr)
        return;
    ArpSwitch* clicked = nullptr;
    for (auto* s : { &sortSwitch, &latchSwitch, &keySoundSwitch, &keySyncSwitch })
        if (s->owns (button))
            clicked = s;
    if (clicked == nullptr)
        return;
    const bool on = button == clicked->off.get();

    if (clicked == &sortSwitch)
        engine->setSort (on ? 1 : 0); // ascending, or none
    else if (clicked == &latchSwitch)
        engine->setLatch (on);
    else if (clicked == &keySoundSwitch)
    {
        engine->setKeySound (on);
        // What sounded as played must not hang once the keys stop sounding.
        if (! on)
        {
            // A player, when set, silences its notes at once; otherwise the preview output's
            // controller sends all notes off.
            if (player != nullptr)
                player->sendAllNotesOffNow();
            else
                ArpPreviewOutput::midiController().sendAllNotesOff();
        }
    }
    else
        engine->setKeySync (on);

    clicked->show (on);
    setArpModified (true);
}

// Maps the selected id back to the stored value and passes it through the engine. An id outside a
// box's range, such as 0 for no selection, returns before anything is stored or marked modified.
void ArpMoreCtrls::comboBoxChanged (juce::ComboBox* box)
{
    auto* p = params();
    if (p == nullptr)
        return;
    const int id = box->getSelectedId();
    if (box == rateBox.get())
    {
        if (id < 1 || id > 6)
            return;
        engine->setRate (rateCodes[id - 1]);
    }
    else if (box == lengthBox.get())
    {
        // Typed text has no item id, so anything but the Auto id is read as a typed length.
        if (id == autoLengthId)
            engine->setCycleLength (0);
        else
        {
            // Copies the typed text into the hidden field so commitField applies the 1 to 64 check
            // and rewrites the box through showLength.
            lengthField->setText (box->getText(), false);
            commitField (*lengthField);
        }
    }
    else if (box == octaveModeBox.get())
    {
        if (id < 1 || id > 6)
            return;
        // Ids 1 to 6 store modes 0 to 5, the inverse of refresh.
        engine->setOctaveMode (id - 1);
    }
    else if (box == octaveRangeBox.get())
    {
        if (id < 1 || id > 4)
            return;
        engine->setOctaveRange (id);
    }
    else if (box == velocityModeBox.get())
    {
        if (id < 1 || id > 3)
            return;
        engine->setVelocityMode (id - 1);
        // Shows the new mode's fields at once instead of waiting for a refresh.
        showVelocityFields (id - 1);
    }
    else
        return;
    setArpModified (true);
}

// Takes the leading integer of the text and stores it through the engine only inside the field's
// range. Each known field is then rewritten from the stored parameter, so refused input returns to
// the previous value.
void ArpMoreCtrls::commitField (juce::TextEditor& field)
{
    auto* p = params();
    if (p == nullptr)
        return;
    const int value = leadingInteger (field.getText());
    // Only a stored value marks the arpeggio modified, and only after store has run.
    auto accept = [&] (bool inRange, auto store) {
        if (inRange)
        {
            store();
            setArpModified (true);
        }
    };

    if (&field == lengthField.get())
    {
        accept (value >= 1 && value <= 64, [&] { engine->setCycleLength (value); });
        field.setText (juce::String (p->length), false);
        showLength();
    }
    else if (&field == gateField.get())
    {
        accept (value >= 1 && value <= 100, [&] { engine->setGate (value); });
        field.setText (juce::String (p->gate), false);
    }
    else if (&field == swingField.get())
    {
        // Swing takes 50 to 75, so a typed 80 is refused and the field shows the stored swing
        // again.
        accept (value >= 50 && value <= 75, [&] { engine->setSwing (value); });
        field.setText (juce::String (p->swing), false);
    }
    else if (&field == valueField.get())
    {
        accept (value >= 0 && value <= 127, [&] { engine->setFixedVelocity (value); });
        field.setText (juce::String (p->fixedVelocity), false);
    }
    else if (&field == minField.get())
    {
        // Min may equal max but not exceed it: with max 100, a typed 101 is refused while 100 is
        // stored.
        accept (value >= 1 && value <= 127 && value <= p->velocityMax, [&] { engine->setVelocityMin (value); });
        field.setText (juce::String (p->velocityMin), false);
    }
    else if (&field == maxField.get())
    {
        accept (value >= 1 && value <= 127 && value >= p->velocityMin, [&] { engine->setVelocityMax (value); });
        field.setText (juce::String (p->velocityMax), false);
    }
}

// Draws only a one-pixel line along the top edge; the background picture and controls draw the
// rest.
void ArpMoreCtrls::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF3E3E3E));
    g.fillRect (0, 0, getWidth(), 1);
}
