/*
 * Builds the language picker: a combo box listing each language whose translated name is not
 * empty, two captions that also carry their translation keys, a close button and a version line,
 * all placed relative to the window's centre. Choosing an entry runs applySelectedLanguage, which
 * sets and saves the language, tells the delegate and repaints. The close button deletes the
 * window through a posted call.
 */
#include "controls/LanguageChangeWindow.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"

LanguageChangeWindow::LanguageChangeWindow (LanguageManager* manager, const juce::String& version)
    : languageManager (manager), versionText (version)
{
    languageCombo.setVisible (true);
    languageCombo.setEditableText (false);
    languageCombo.setJustificationType (juce::Justification::centred);
    languageCombo.setFont (createAppFont (22.0f));
    languageCombo.setTextColour (juce::Colour (0xFFFFFFFF));
    languageCombo.openTextColour = juce::Colour (0xFFBC3D59);
    languageCombo.arrowColour = juce::Colour (0xFF909090);
    languageCombo.arrowOpenColour = juce::Colour (0xFFBC3D59);
    // Item ids are the language indices themselves, 1 to languageCount, so getSelectedId can be
    // passed straight to setLanguage. A language whose name translates to an empty string gets no
    // entry.
    for (int i = 1; i <= LanguageManager::languageCount; ++i)
    {
        const auto* key = LanguageManager::nameKey (i);
        const auto name = languageManager->translate (key);
        if (name.isNotEmpty())
        {
            languageCombo.addItem (name, i);
            languageCombo.addItemKey (key, i);
        }
    }
    languageCombo.onChange = [this] { applySelectedLanguage(); };
    // Runs the handler once when the window opens: the current index is written
    // to the language file and the listener is told, the language stays.
    languageCombo.setSelectedId (languageManager->getLanguage(), juce::sendNotificationAsync);
    addAndMakeVisible (languageCombo);

    // The picture is rescaled once to the 18 by 18 button. The normal, over and down states share
    // it, and only the down state is tinted.
    const auto close = getEmbeddedPicture (ControlPictures::Close).rescaled (closeWidth, closeHeight);
    closeButton.setImages (false, false, true, close, 1.0f, juce::Colours::transparentBlack, close, 1.0f,
                           juce::Colours::transparentBlack, close, 1.0f, juce::Colour (0x802D9C64));
    closeButton.setFont (createAppFont (22.0f));
    closeButton.setJustification (juce::Justification::centred);
    closeButton.setTextColour (juce::Colour (0xFF909090));
    closeButton.setToggledTextColour (juce::Colour (0xFFFFFFFF));
    // Deleted once the click is over, not from inside the button's own callback.
    closeButton.onClick = [this] {
        // The SafePointer is null if something else deleted the window before the posted call
        // runs, and deleting null does nothing.
        juce::MessageManager::callAsync ([window = juce::Component::SafePointer<LanguageChangeWindow> (this)] {
            delete window.getComponent();
        });
    };
    addAndMakeVisible (closeButton);

    // Styles each of the three captions the same way and adds it as a visible child.
    auto caption = [this] (CustomLabel& label, const juce::String& text) {
        label.setFont (createAppFont (22.0f));
        label.setTextColour (juce::Colour (0xFF808080));
        label.setJustification (juce::Justification::centredLeft);
        label.setText (text, juce::dontSendNotification);
        addAndMakeVisible (label);
    };
    // Each translated caption is given its key as well as its current text. The version number
    // gets no key because it is built from versionText rather than looked up.
    for (auto [label, key] : { std::pair { &languageLabel, "Language" }, std::pair { &versionLabel, "Language_Version" } })
    {
        caption (*label, languageManager->translate (key));
        label->setTextKey (key);
    }
    caption (versionNumberLabel, "v" + versionText);
}

// The selected id is the language index (see the item ids above). The delegate is optional and may
// never have been set.
void LanguageChangeWindow::applySelectedLanguage()
{
    languageManager->setLanguage (languageCombo.getSelectedId());
    languageManager->saveLanguage();
    if (listener != nullptr)
        listener->languageChanged();
    repaint();
}

// Dims the whole window, then draws the 400 by 220 box centred in it with a one-pixel grey frame.
// The combo's background picture is drawn at the combo's current bounds, beneath the child, so it
// follows resized.
void LanguageChangeWindow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0x7F000000));
    const juce::Rectangle<int> box (w / 2 - boxWidth / 2, h / 2 - boxHeight / 2, boxWidth, boxHeight);
    g.setColour (juce::Colour (0xFF000000));
    g.fillRect (box);
    g.setColour (juce::Colour (0xFF808080));
    g.drawRect (box, 1);

    g.drawImage (getEmbeddedPicture (ControlPictures::ComboBackground), languageCombo.getBounds().toFloat());
}

// Every position is an offset from the centre, matching the box in paint. For example, a 1280 by
// 680 window has its centre at (640, 340), so the combo sits at (655, 300) and the captions start
// at x 470 and end at 635.
void LanguageChangeWindow::resized()
{
    const int w = getWidth(), h = getHeight();
    languageCombo.setBounds (w / 2 + 15, h / 2 - comboOffset, comboWidth, rowHeight);
    closeButton.setBounds (w / 2 + 170, h / 2 - 95, closeWidth, closeHeight);
    languageLabel.setBounds (w / 2 - captionLeft, h / 2 - comboOffset, captionWidth, rowHeight);
    versionLabel.setBounds (w / 2 - captionLeft, h / 2 + 30, captionWidth, rowHeight);
    versionNumberLabel.setBounds (w / 2 + 15, h / 2 + 30, 120, rowHeight);
}
