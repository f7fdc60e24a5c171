#pragma once
// Helpers of the control tests: the program's look set as the default, the
// interface language restored afterwards, synthetic mouse events, snapshots
// and access to open message boxes.
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"
#include "support/MessagePump.h"
#include "support/TempDir.h"

#include <optional>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace hvtest
{
// Makes the program's look the default for the test's lifetime.
class ScopedSkin
{
public:
    ScopedSkin() : skin (ColourSet()) { juce::LookAndFeel::setDefaultLookAndFeel (&skin); }
    ~ScopedSkin() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    CustomSkinColor& get() { return skin; }

private:
    CustomSkinColor skin;
};

// Puts the interface language back when the test ends.
class ScopedLanguage
{
public:
    ScopedLanguage() : saved (LanguageManager::getInstance()->getLanguage()) {}
    ~ScopedLanguage() { LanguageManager::getInstance()->setLanguage (saved); }
    void set (int index) { LanguageManager::getInstance()->setLanguage (index); }

private:
    int saved;
};

inline juce::String tr (const char* key) { return LanguageManager::getInstance()->translate (key); }

// A mouse event on the component at the position, pressed at downPosition.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    std::optional<juce::Point<float>> downPosition = std::nullopt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &component, &component, now, downPosition.value_or (position), now, 1,
                             downPosition.has_value());
}

// Paints the component (and its children) into an ARGB image of its size.
inline juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Writes the picture into HV_SNAPSHOT_DIR when set, else into a folder
// removed afterwards (the writing is still tried).
inline void keepPicture (const juce::Image& picture, const juce::String& name)
{
    TempDir temp;
    const char* keep = std::getenv ("HV_SNAPSHOT_DIR");
    const auto folder = keep != nullptr && *keep != 0 ? juce::File (keep) : temp.file();
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
}

// The number of pixels in the area whose colour is close to the given one.
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance && p.getAlpha() > 128)
                ++n;
        }
    return n;
}

// The message box on screen, or null.
inline juce::AlertWindow* openAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)); w != nullptr && w->isVisible())
            return w;
    return nullptr;
}

// The box's button with that caption, or null.
inline juce::Button* alertButton (juce::AlertWindow& window, const juce::String& caption)
{
    for (auto* child : window.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == caption)
            return b;
    return nullptr;
}

inline juce::StringArray alertButtonCaptions (juce::AlertWindow& window)
{
    juce::StringArray captions;
    for (auto* child : window.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            captions.add (b->getButtonText());
    return captions;
}

// Closes every box still open (a failed test must not leave a worker waiting).
inline void closeAllAlertWindows()
{
    while (auto* w = openAlertWindow())
    {
        w->exitModalState (0);
        w->setVisible (false);
        pumpMessages (20);
    }
}
} // namespace hvtest
