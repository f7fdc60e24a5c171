#pragma once
// The check of the arpeggio pictures: every caption drawn is whole in its box.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomSkinColor.h"

#include <gtest/gtest.h>

#include <functional>

namespace arpcaptions
{
// Every visible caption below the root (labels, button captions, box texts)
// is drawn whole: at its font, or at the size its control shrinks it to, it
// is no wider than its box.
inline void expectCaptionsWhole (juce::Component& root, const juce::String& where)
{
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        if (! c.isVisible())
            return;
        juce::String text;
        juce::Font font;
        int width = 0;
        bool shrinks = true;
        // Every item of a box, not only the one shown, must fit the box's text.
        if (auto* box = dynamic_cast<CustomComboBox*> (&c); box != nullptr && box->textLabel != nullptr)
            for (int i = 0; i < box->getNumItems(); ++i)
            {
                const auto item = box->getItemText (i);
                const auto width = (float) box->textLabel->getTextArea().getWidth();
                EXPECT_LE (fontToFit (box->textLabel->getLabelFont(), item, width).getStringWidthFloat (item), width + 0.5f)
                    << where << ": item \"" << item << "\" is cut in its " << width << " pixels";
            }
        if (auto* label = dynamic_cast<CustomLabel*> (&c))
        {
            text = label->getText();
            font = label->getLabelFont();
            width = label->getTextArea().getWidth();
            shrinks = label->drawsFittedText();
        }
        else if (auto* button = dynamic_cast<CustomImageButton*> (&c))
        {
            text = button->getText();
            font = button->getFont();
            width = button->getCaptionArea().getIntersection (button->getLocalBounds()).getWidth();
        }
        if (text.isNotEmpty())
        {
            const auto drawn = shrinks ? fontToFit (font, text, (float) width) : font;
            // A text of several lines is drawn line by line.
            float widest = 0.0f;
            for (const auto& line : juce::StringArray::fromLines (text))
                widest = juce::jmax (widest, drawn.getStringWidthFloat (line));
            EXPECT_LE (widest, (float) width + 0.5f)
                << where << ": \"" << text << "\" is cut in its " << width << " pixels";
            EXPECT_GE (drawn.getHeight(), font.getHeight() * 0.5f) << where << ": \"" << text << "\" shrinks to a speck";
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
}
} // namespace arpcaptions
