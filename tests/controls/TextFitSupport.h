#pragma once
// The check that every translated text of a page is whole where it is drawn:
// the page's labels, button captions and combo-box items are collected with
// the box each is drawn in and the font it ends up in, and each must fit its
// box across and down (not below the smallest size a text may shrink to),
// stay inside what its parents show, and not run into another text. The
// stricter check (expectTextsClear) also keeps every text a few pixels clear
// of the other texts and of every control it is not drawn on, and headings
// (bold texts) whole on one line at their own size.
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomSkinColor.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <typeinfo>
#include <vector>

namespace hvtest
{
inline const char* const languageNames[] = { "", "English", "Chinese", "Portuguese", "Spanish",
                                             "Italian", "Dutch", "German", "French" };

// Texts shrink to this height at the least ("about 12 pixels").
constexpr float smallestTextHeight = 12.0f;

// One drawn text: where (the box in the drawing component's coordinates and
// that component), in what font, placed how, and whether its control fits it
// to the box (smaller font, lines broken between words) or draws it as it is.
struct DrawnText
{
    juce::String owner, text;
    const juce::Component* component = nullptr;
    juce::Rectangle<int> box;
    juce::Font font;
    int justification = juce::Justification::centred;
    bool fitted = true;
    // Several texts in one place (a combo box's items): only one shows at a time.
    bool alternative = false;

    FittedLines layout() const
    {
        if (fitted)
            return fitTextLines (font, text, (float) box.getWidth(), (float) box.getHeight());
        FittedLines plain;
        plain.font = font;
        plain.lines = juce::StringArray::fromLines (text);
        return plain;
    }

    // The part of its box the text covers, in the root's coordinates.
    juce::Rectangle<int> inkIn (const juce::Component& root) const
    {
        const auto fittedLines = layout();
        int width = 0;
        for (const auto& line : fittedLines.lines)
            width = juce::jmax (width, (int) std::ceil (fittedLines.font.getStringWidthFloat (line)));
        const int height = (int) std::ceil (fittedLines.font.getHeight() * (float) fittedLines.lines.size());
        const auto ink = juce::Justification (justification)
                             .appliedToRectangle (juce::Rectangle<int> (juce::jmin (width, box.getWidth()),
                                                                        juce::jmin (height, box.getHeight())),
                                                  box);
        return root.getLocalArea (component, ink);
    }
};

// The texts on screen below the root, outside the skipped components: labels
// (the program's and the framework's), button captions, and every item of
// the combo boxes as the box's text label would show it.
inline std::vector<DrawnText> drawnTexts (juce::Component& root, const std::vector<const juce::Component*>& skipped = {})
{
    std::vector<DrawnText> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        if (&c != &root && (! c.isVisible() || std::find (skipped.begin(), skipped.end(), &c) != skipped.end()))
            return;
        if (auto* box = dynamic_cast<CustomComboBox*> (&c))
        {
            if (auto* label = box->textLabel)
                for (int i = 0; i < box->getNumItems(); ++i)
                    found.push_back ({ "combo item", box->getItemText (i), label, label->getTextArea(), label->getLabelFont(),
                                       label->getJustification(), label->drawsFittedText(), true });
            return;
        }
        if (auto* label = dynamic_cast<CustomLabel*> (&c); label != nullptr && label->getText().isNotEmpty())
        {
            found.push_back ({ label->getTextKey().isNotEmpty() ? label->getTextKey() : label->getText(), label->getText(),
                               label, label->getTextArea(), label->getLabelFont(), label->getJustification(),
                               label->drawsFittedText() });
        }
        else if (auto* plain = dynamic_cast<juce::Label*> (&c); plain != nullptr && label == nullptr
                                                                && plain->getText().isNotEmpty())
        {
            found.push_back ({ plain->getText(), plain->getText(), plain,
                               plain->getBorderSize().subtractedFrom (plain->getLocalBounds()), plain->getFont(),
                               plain->getJustificationType().getFlags(), false });
        }
        else if (auto* button = dynamic_cast<CustomImageButton*> (&c); button != nullptr && button->getText().isNotEmpty())
        {
            found.push_back ({ button->getTextKey().isNotEmpty() ? button->getTextKey() : button->getText(),
                               button->getText(), button, button->getCaptionArea().getIntersection (button->getLocalBounds()),
                               button->getFont(), button->getJustification(), true });
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
    return found;
}

// What of the component its parents up to the root let show, in the root's coordinates.
inline juce::Rectangle<int> shownArea (const juce::Component& root, const juce::Component& component)
{
    auto area = root.getLocalArea (&component, component.getLocalBounds());
    for (auto* p = component.getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        area = area.getIntersection (root.getLocalArea (p, p->getLocalBounds()));
        if (p == &root)
            break;
    }
    return area;
}

// A text in a scrolled list shows as much of itself as the list's window does.
inline bool scrolled (const DrawnText& t) { return t.component->findParentComponentOfClass<juce::Viewport>() != nullptr; }

inline void expectWhole (const juce::Component& root, const DrawnText& t, const char* language)
{
    const auto fitted = t.layout();
    const auto where = [&] {
        return juce::String (language) + ": \"" + t.text.replace ("\n", "|") + "\" (" + t.owner + ")";
    };
    // A text that does not fit is drawn squeezed by the framework, which breaks inside words.
    EXPECT_TRUE (fitted.fits) << where() << " does not fit " << t.box.toString() << " at any size";
    for (const auto& line : fitted.lines)
        EXPECT_LE (fitted.font.getStringWidthFloat (line), (float) t.box.getWidth() + 0.5f)
            << where() << ": \"" << line << "\" (" << fitted.font.getStringWidthFloat (line) << ") is wider than its "
            << t.box.getWidth() << " pixels at " << fitted.font.getHeight() << " pixels high";
    if (fitted.lines.size() > 1)
        EXPECT_LE (fitted.font.getHeight() * (float) fitted.lines.size(), (float) t.box.getHeight() + 0.5f)
            << where() << ": " << fitted.lines.size() << " lines do not fit " << t.box.getHeight() << " pixels";
    EXPECT_GE (fitted.font.getHeight(), juce::jmin (smallestTextHeight, t.font.getHeight()) - 0.01f)
        << where() << " shrinks to " << fitted.font.getHeight() << " pixels";
    // Broken only between words: the lines hold the text's words in order.
    juce::StringArray words, shownWords;
    words.addTokens (t.text, " \n", "");
    for (const auto& line : fitted.lines)
        shownWords.addTokens (line, " ", "");
    words.removeEmptyStrings();
    shownWords.removeEmptyStrings();
    EXPECT_EQ (shownWords, words) << where() << " is broken inside a word";
    const auto ink = t.inkIn (root);
    if (scrolled (t))
        return;
    EXPECT_EQ (shownArea (root, *t.component).getIntersection (ink), ink)
        << where() << " is cut: " << ink.toString() << " outside " << shownArea (root, *t.component).toString();
}

// The texts below the root that are drawn (a scrolled list draws only what
// its window shows).
inline std::vector<DrawnText> shownTexts (juce::Component& root, const std::vector<const juce::Component*>& skipped)
{
    auto texts = drawnTexts (root, skipped);
    texts.erase (std::remove_if (texts.begin(), texts.end(),
                                 [&root] (const DrawnText& t) {
                                     return scrolled (t) && ! shownArea (root, *t.component).intersects (t.inkIn (root));
                                 }),
                 texts.end());
    return texts;
}

// No two texts closer across than the gap (0: not overlapping).
inline void expectTextsApart (juce::Component& root, const std::vector<DrawnText>& texts, const char* language, int gap)
{
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
        {
            if (texts[i].alternative && texts[j].alternative && texts[i].component == texts[j].component)
                continue;
            const auto a = texts[i].inkIn (root), b = texts[j].inkIn (root);
            EXPECT_FALSE (a.expanded (gap, 0).intersects (b))
                << language << ": \"" << texts[i].text.replace ("\n", "|") << "\" " << a.toString() << " runs into \""
                << texts[j].text.replace ("\n", "|") << "\" " << b.toString();
        }
}

// Every text whole and none running into another.
inline void expectTextsWhole (juce::Component& root, const char* language,
                              const std::vector<const juce::Component*>& skipped = {})
{
    const auto texts = shownTexts (root, skipped);
    for (const auto& t : texts)
        expectWhole (root, t, language);
    expectTextsApart (root, texts, language, 0);
}

// A place a text must keep clear of: a control as its parents let it show,
// or the arrow a combo box draws beside its own text.
struct ControlArea
{
    juce::String what;
    const juce::Component* component = nullptr;
    juce::Rectangle<int> area;
    // The arrow is kept clear of the box's own text too.
    bool clearOfOwnText = false;
};

// What a control is called in a message: its class and its caption or text.
inline juce::String describe (const juce::Component& c)
{
    int status = 0;
    char* readable = abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status);
    juce::String name = status == 0 && readable != nullptr ? readable : typeid (c).name();
    std::free (readable);
    if (auto* button = dynamic_cast<const juce::Button*> (&c); button != nullptr && button->getButtonText().isNotEmpty())
        name << " \"" << button->getButtonText() << "\"";
    if (auto* custom = dynamic_cast<const CustomImageButton*> (&c); custom != nullptr && custom->getText().isNotEmpty())
        name << " \"" << custom->getText() << "\"";
    if (auto* box = dynamic_cast<const juce::ComboBox*> (&c))
        name << " \"" << box->getText() << "\"";
    if (auto* field = dynamic_cast<const juce::TextEditor*> (&c))
        name << " \"" << field->getText() << "\"";
    return name;
}

// The controls on screen below the root: buttons, boxes, fields, sliders
// and every other component that has no children of its own (pictures,
// drawings); not labels, whose texts are checked as texts, and not the
// components that only hold others.
inline std::vector<ControlArea> shownControls (juce::Component& root, const std::vector<const juce::Component*>& skipped = {})
{
    std::vector<ControlArea> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
        if (&c != &root && (! c.isVisible() || std::find (skipped.begin(), skipped.end(), &c) != skipped.end()))
            return;
        if (dynamic_cast<juce::Label*> (&c) != nullptr)
            return;
        const bool control = dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr
                             || dynamic_cast<juce::TextEditor*> (&c) != nullptr || dynamic_cast<juce::Slider*> (&c) != nullptr
                             || dynamic_cast<juce::ScrollBar*> (&c) != nullptr;
        if (&c != &root && (control || c.getNumChildComponents() == 0))
        {
            const auto area = shownArea (root, c);
            if (! area.isEmpty())
                found.push_back ({ describe (c), &c, area });
            if (auto* box = dynamic_cast<CustomComboBox*> (&c); box != nullptr && box->arrowStyle)
            {
                // Where the look draws the arrow: 17 to 8 pixels from the right, about the middle.
                const juce::Rectangle<int> arrow (box->getWidth() - 18, box->getHeight() / 2 - 3, 11, 7);
                found.push_back ({ "the arrow of " + describe (c), &c,
                                   root.getLocalArea (&c, arrow).getIntersection (area), true });
            }
        }
        if (control)
            return; // their parts belong to them
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (root);
    return found;
}

// Whether a is b or one of b's parents.
inline bool isOrHolds (const juce::Component* a, const juce::Component* b)
{
    for (auto* c = b; c != nullptr; c = c->getParentComponent())
        if (c == a)
            return true;
    return false;
}

// Every text whole, none closer than a few pixels to another text, to a
// control beside it or to a box's arrow, and every heading (a bold text)
// whole on one line at its own size. A text may lie on a control that holds
// it whole (a picture behind a box, a panel's background) and on its own.
// A page whose texts stand among texts of one size may ask that none of them
// shrinks below a share of its size (smallestShare), so that it stays as
// readable as its neighbours.
inline void expectTextsClear (juce::Component& root, const char* language,
                              const std::vector<const juce::Component*>& skipped = {}, float smallestShare = 0.0f)
{
    constexpr int gap = 2;
    const auto texts = shownTexts (root, skipped);
    for (const auto& t : texts)
    {
        expectWhole (root, t, language);
        const auto fitted = t.layout();
        EXPECT_GE (fitted.font.getHeight(), t.font.getHeight() * smallestShare - 0.01f)
            << language << ": \"" << t.text.replace ("\n", "|") << "\" (" << t.owner << ") shrinks to "
            << fitted.font.getHeight() << " of its " << t.font.getHeight() << " pixels";
    }
    expectTextsApart (root, texts, language, gap);

    const auto controls = shownControls (root, skipped);
    for (const auto& t : texts)
    {
        const auto ink = t.inkIn (root);
        const auto clearance = ink.expanded (gap, 0);
        for (const auto& c : controls)
        {
            const bool own = isOrHolds (c.component, t.component);
            // An arrow concerns its own box's text (the box itself keeps the others away).
            if (c.clearOfOwnText ? ! own : own || c.area.contains (clearance))
                continue;
            EXPECT_FALSE (clearance.intersects (c.area))
                << language << ": \"" << t.text.replace ("\n", "|") << "\" (" << t.owner << ") " << ink.toString()
                << " runs into " << c.what << " " << c.area.toString();
        }

        if (t.font.isBold())
        {
            const auto fitted = t.layout();
            EXPECT_EQ (fitted.lines.size(), juce::StringArray::fromLines (t.text).size())
                << language << ": the heading \"" << t.text << "\" is broken onto " << fitted.lines.size() << " lines";
            EXPECT_GE (fitted.font.getHeight(), t.font.getHeight() * 0.85f - 0.01f)
                << language << ": the heading \"" << t.text << "\" shrinks to " << fitted.font.getHeight() << " pixels";
        }
    }
}
} // namespace hvtest
