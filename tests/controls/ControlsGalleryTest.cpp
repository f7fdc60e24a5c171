// One of each control laid out in a panel and drawn off screen, in English and
// in Chinese. Every control must leave ink in its own area, and the language
// switch must change the texts. With HV_SNAPSHOT_DIR set the pictures are kept
// there as PNG files for a look by eye.
#include "controls/ControlPictures.h"
#include "controls/CustomComboBox.h"
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/CustomSliders.h"
#include "controls/CustomTextEditor.h"
#include "controls/LanguageChangeWindow.h"
#include "controls/MessageBoxes.h"
#include "style/editor/StyleTitleBar.h"
#include "support/TempDir.h"

#include "ControlTestSupport.h"

#include <cstdlib>

using namespace hvtest;

namespace
{
// Looks up a picture built into the program by its resource name.
juce::Image picture (const char* name) { return getEmbeddedPicture (name); }

void setPicture (juce::ImageButton& b, const juce::Image& normal, const juce::Image& down = {})
{
    // The images are not resized to the button, but scale with it and keep their proportions.
    // There is no hover image. The down state uses the down picture when one is given, otherwise
    // the normal picture with an overlay colour.
    b.setImages (false, false, true, normal, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                 juce::Colours::transparentBlack, down.isValid() ? down : normal, 1.0f, juce::Colour (0x802D9C64));
}

// Draws one pop-up menu item of each look and a tooltip, the way menus and
// tooltip windows would.
struct LookPreview : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        // This reference cast throws std::bad_cast unless the look is CustomSkinColor, which
        // ScopedSkin makes the default in the test.
        auto& skin = dynamic_cast<CustomSkinColor&> (getLookAndFeel());
        g.fillAll (skin.findColour (juce::PopupMenu::backgroundColourId));
        // The drawPopupMenuItem flags here are separator, active, highlighted, ticked and
        // has-sub-menu. This row is drawn highlighted, the next ticked with a sub-menu arrow, and
        // the third as an 8 px separator.
        skin.drawPopupMenuItem (g, { 0, 0, 140, 28 }, false, true, true, false, false, tr ("YES"), {}, nullptr, nullptr);
        skin.drawPopupMenuItem (g, { 0, 28, 140, 28 }, false, true, false, true, true, tr ("NO"), {}, nullptr, nullptr);
        skin.drawPopupMenuItem (g, { 0, 56, 140, 8 }, true, true, false, false, false, {}, {}, nullptr, nullptr);

        // The field is set before drawing so the menu look paints with it.
        menu.dividerCount = 1;
        {
            // The saved state confines the menu look's drawing to a 140 x 60 area 150 px to the
            // right, and is restored before the tooltip is drawn.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (150, 0);
            g.reduceClipRegion (0, 0, 140, 60);
            menu.drawPopupMenuBackground (g, 140, 60);
            menu.drawPopupMenuItem (g, { 1, 1, 138, 29 }, false, true, true, false, false, tr ("Export"), {}, nullptr, nullptr);
            menu.drawPopupMenuItem (g, { 1, 30, 138, 29 }, false, true, false, false, true, tr ("Cancel"), {}, nullptr, nullptr);
        }
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, 70);
        const auto tip = tr ("Select_MIDI_Device");
        // The tooltip size is worked out by the skin for this text, as a tooltip window would, and
        // then drawn at that size from the shifted origin.
        const auto box = skin.getTooltipBounds (tip, { 10, 10 }, { 0, 0, 300, 70 });
        skin.drawTooltip (g, tip, box.getWidth(), box.getHeight());
    }
    // The menu look belongs to the preview and is used only while it paints.
    MyMenuLookAndFeel menu;
};

// The control panel: one of each control, named after the control.
struct Gallery : juce::Component
{
    Gallery()
    {
        // The size matches the 1280 x 680 window used for the overlays, so every saved picture has
        // the same dimensions.
        setSize (1280, 680);
        // Each control gets its name, bounds and visibility in one place. The children then sit in
        // the order they were added, and the test names failing controls from them.
        const auto add = [this] (juce::Component& c, juce::Rectangle<int> bounds, const char* name) {
            c.setName (name);
            c.setBounds (bounds);
            addAndMakeVisible (c);
        };

        setPicture (pageButton, picture ("page_style_png"), picture ("page_style_down_png"));
        pageButton.setFont (createAppFont (22.0f));
        pageButton.setJustification (juce::Justification::centredLeft);
        pageButton.setTextOffset (55, 0);
        pageButton.setTextColour (0xFF909090u);
        pageButton.setToggledTextColour (0xFFFFFFFFu);
        pageButton.setTextKey ("Main_Menu_Style");
        // The key lets the text follow a language change; this first text is set directly so the
        // button shows something before any change.
        pageButton.setText (tr ("Main_Menu_Style"));
        pageButton.setToggleState (true, juce::dontSendNotification);
        add (pageButton, { 20, 20, 170, 78 }, "CustomImageButton (page, toggled)");

        setPicture (deviceButton, picture ("device_unlinked_png"));
        deviceButton.setFont (createAppFont (22.0f));
        deviceButton.setTextColour (0xFF909090u);
        deviceButton.setTextKey ("Device");
        deviceButton.setText (tr ("Device"));
        add (deviceButton, { 20, 110, 156, 42 }, "CustomImageButton (device)");

        radio.setStateImages (picture ("device_linked_png"), picture ("device_unlinked_png"));
        radio.setActiveLook (true);
        radio.setFont (createAppFont (18.0f));
        radio.setTextKey ("Export");
        radio.setText (tr ("Export"));
        add (radio, { 20, 165, 156, 42 }, "CustomRadioButton");

        setPicture (comboFace, picture ("value_box_png"));
        comboFace.setOpen (false);
        add (comboFace, { 20, 220, 80, 30 }, "CustomComboBackImageButton");

        setPicture (move, picture ("device_unlinked_png"));
        move.setFont (createAppFont (16.0f));
        move.setTextColour (0xFFFFFFFFu);
        // A fixed text with no key: the test expects this button's pixels to stay the same in both
        // languages.
        move.setText ("Pack 1");
        add (move, { 20, 265, 156, 42 }, "MoveButton");

        label.setFont (createAppFont (20.0f));
        label.setTextColour (0xFF909090u);
        label.setJustification (juce::Justification::centredLeft);
        // The key carries a suffix, so the translated word is shown followed by ":".
        label.setTextKey ("Language", ":");
        label.setText (tr ("Language") + ":", juce::dontSendNotification);
        add (label, { 220, 20, 200, 30 }, "CustomLabel");

        pathLabel.setFont (createAppFont (16.0f));
        pathLabel.setTextColour (0xFFFFFFFFu);
        pathLabel.setJustification (juce::Justification::centredLeft);
        // The long path does not fit in 200 px, so the label has to shorten it.
        pathLabel.enableShortenedText();
        pathLabel.setText ("C:\\Users\\someone\\Documents\\Halvane\\Voices\\Grand Piano.voi", juce::dontSendNotification);
        add (pathLabel, { 220, 60, 200, 30 }, "CustomLabel (shortened)");

        combo.setFont (createAppFont (20.0f));
        combo.setTextColour (0xFFFFFFFFu);
        combo.openTextColour = juce::Colour (0xFFBC3D59);
        combo.arrowColour = juce::Colour (0xFF909090);
        combo.arrowOpenColour = juce::Colour (0xFFBC3D59);
        // Like addKeyItem in the combo tests: a translated item text plus its key under the same
        // id.
        for (auto [key, id] : { std::pair { "YES", 1 }, std::pair { "NO", 2 }, std::pair { "Cancel", 3 } })
        {
            combo.addItem (tr (key), id);
            combo.addItemKey (key, id);
        }
        combo.setSelectedId (3, juce::dontSendNotification);
        add (combo, { 220, 100, 200, 30 }, "CustomComboBox");

        imageCombo.setItems (picture ("value_box_png"), { picture ("close_png"), picture ("minimise_png") }, "Device",
                             juce::Colour (0xFF2D6A41));
        // Selects the first picture without notifying; the delegate is null here.
        imageCombo.setSelectedIndex (0, false);
        add (imageCombo, { 220, 140, 48, 22 }, "CustomImageComboBox");

        textEditor.setFont (createAppFont (16.0f));
        textEditor.setText (tr ("Save_File"), false);
        textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF151515));
        textEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFFFFFFF));
        add (textEditor, { 220, 175, 200, 28 }, "CustomTextEditor");

        imageEditor.picture = picture ("combo_background_png");
        imageEditor.hasPicture = true;
        imageEditor.setText ("Expansion 1", false);
        add (imageEditor, { 220, 215, 200, 30 }, "ImageTextEditor");

        numEditor.minimum = -64;
        numEditor.maximum = 63;
        numEditor.setPicture (picture ("value_box_png"));
        add (numEditor, { 450, 20, 48, 22 }, "NumTextEditor");
        // The slider and the editor are linked in both directions before the slider's value is
        // set.
        vslider.setLinkedEditor (&numEditor);
        numEditor.setLinkedSlider (&vslider);
        vslider.setValue (24, false);
        add (vslider, { 450, 45, 50, 250 }, "VSlider");

        snapping.setRange (0.0, 127.0, 1.0);
        snapping.setValue (90.0);
        snapping.setThumbColour (juce::Colour (0xFFBC3D59));
        snapping.setThumbSize (24.0f, 10.0f);
        add (snapping, { 540, 20, 300, 20 }, "SnappingSlider");

        linear.setRange (0.0, 127.0, 1.0);
        linear.setValue (70.0);
        add (linear, { 540, 55, 300, 30 }, "Slider (linear horizontal)");

        twoValue.setRange (0.0, 127.0, 1.0);
        twoValue.setMinAndMaxValues (30.0, 100.0);
        add (twoValue, { 540, 95, 300, 40 }, "Slider (two values)");

        threeValue.setRange (0.0, 127.0, 1.0);
        threeValue.setMinAndMaxValues (20.0, 110.0);
        threeValue.setValue (64.0);
        add (threeValue, { 540, 145, 300, 40 }, "Slider (three values)");

        vertical.setRange (0.0, 127.0, 1.0);
        vertical.setValue (40.0);
        add (vertical, { 860, 20, 40, 200 }, "Slider (linear vertical)");

        twoVertical.setRange (0.0, 127.0, 1.0);
        twoVertical.setMinAndMaxValues (30.0, 100.0);
        add (twoVertical, { 910, 20, 40, 200 }, "Slider (two values vertical)");

        popover.minimum = 0;
        popover.maximum = 127;
        popover.value = 64;
        popover.anchorX = 190;
        popover.anchorY = 10;
        popover.valueBoxPicture = picture ("value_box_png");
        // The size and the value fields are set before buildContent so its content is built from
        // them.
        popover.setSize (380, 80);
        popover.buildContent();
        add (popover, { 540, 220, 380, 80 }, "PopoverSlider");

        // The title bar's buttons are made before it is laid out and drawn.
        titleBar.createButtons();
        add (titleBar, { 20, 330, 900, 40 }, "StyleTitleBar");

        add (preview, { 960, 20, 300, 140 }, "menu items and tooltip");
    }

    void paint (juce::Graphics& g) override
    {
        // The black fill is what inkIn counts against: any pixel brighter than it counts as a
        // control's ink.
        g.fillAll (juce::Colour (0xFF000000));
        g.setColour (juce::Colour (0xFF151515));
        g.fillRect (20, 330, 900, 40); // the strip behind the title bar
    }

    // Members are built in this order; the popover and the title bar are handed the panel itself.
    CustomImageButton pageButton, deviceButton;
    CustomRadioButton radio;
    CustomComboBackImageButton comboFace;
    MoveButton move;
    CustomLabel label, pathLabel;
    CustomComboBox combo;
    CustomImageComboBox imageCombo { nullptr };
    CustomTextEditor textEditor;
    ImageTextEditor imageEditor;
    NumTextEditor numEditor;
    VSlider vslider { nullptr, -64, 64, 1, true };
    SnappingSlider snapping;
    juce::Slider linear { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Slider twoValue { juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox };
    juce::Slider threeValue { juce::Slider::ThreeValueHorizontal, juce::Slider::NoTextBox };
    juce::Slider vertical { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    juce::Slider twoVertical { juce::Slider::TwoValueVertical, juce::Slider::NoTextBox };
    PopoverSlider popover { this };
    StyleTitleBar titleBar { this };
    LookPreview preview;
};

// Pixels of the area that differ from the panel's black.
int inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // A pixel counts when its perceived brightness exceeds 0.06, so the black panel counts as
    // zero. The area is cut to the image first so bounds running past the edge cause no
    // out-of-range reads.
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.06f)
                ++n;
    return n;
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;
    return n;
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream writes on after the end of an existing file, so a file left from an earlier
    // run is deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // ASSERT_TRUE inside a helper leaves only this function, so a failure stops the write but the
    // test runs on.
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

// A dialog body: what an editor page would show in an overlay.
struct DialogBody : juce::Component
{
    DialogBody()
    {
        // The message and the two buttons are placed by hand inside a 480 x 200 body.
        setSize (480, 200);
        message.setFont (createAppFont (18.0f));
        message.setTextColour (0xFF909090u);
        message.setJustification (juce::Justification::centred);
        message.setText (tr ("File_Not_Save"), juce::dontSendNotification);
        message.setBounds (20, 20, 440, 90);
        addAndMakeVisible (message);
        for (auto* b : { &yes, &no })
        {
            setPicture (*b, getEmbeddedPicture ("device_unlinked_png"));
            b->setFont (createAppFont (20.0f));
            b->setTextColour (0xFFFFFFFFu);
            addAndMakeVisible (*b);
        }
        yes.setText (tr ("YES"));
        no.setText (tr ("NO"));
        yes.setBounds (70, 130, 156, 42);
        no.setBounds (254, 130, 156, 42);
    }
    CustomLabel message;
    CustomImageButton yes, no;
};
} // namespace

TEST (ControlsGallery, EveryControlIsDrawnInEnglishAndInChinese)
{
    ScopedSkin skin;
    ScopedLanguage language;
    TempDir temp;
    // The same choice of folder as keepPicture: the folder named by the variable if it is set and
    // not empty, otherwise the temporary folder.
    const char* keep = std::getenv ("HV_SNAPSHOT_DIR");
    const auto folder = keep != nullptr && *keep != 0 ? juce::File (keep) : temp.file();
    folder.createDirectory();

    language.set (1);
    Gallery gallery;
    // The English picture is taken before the switch; the Chinese one follows a repaint, so each
    // control redraws with its new texts.
    const auto english = snapshot (gallery);
    language.set (2);
    gallery.repaint();
    const auto chinese = snapshot (gallery);

    for (auto* child : gallery.getChildren())
    {
        // More than 30 bright pixels in a control's own bounds shows it drew something of its own.
        EXPECT_GT (inkIn (english, child->getBounds()), 30) << child->getName().toStdString() << " drew nothing";
        EXPECT_GT (inkIn (chinese, child->getBounds()), 30) << child->getName().toStdString() << " drew nothing";
    }
    // Texts with keys follow the language; a fixed text does not.
    for (auto* translated : std::initializer_list<juce::Component*> { &gallery.pageButton, &gallery.deviceButton,
                                                                       &gallery.radio, &gallery.label, &gallery.combo })
        EXPECT_GT (differingPixels (english, chinese, translated->getBounds()), 20)
            << translated->getName().toStdString() << " did not change language";
    // The fixed-text button must look exactly the same in both languages.
    EXPECT_EQ (differingPixels (english, chinese, gallery.move.getBounds()), 0);
    // Language 2 is still active, so the page button's text must be the Chinese translation of its
    // key.
    EXPECT_EQ (gallery.pageButton.getText(), tr ("Main_Menu_Style"));

    // The dialogs: an overlay over the panel, and the language window.
    for (int index : { 1, 2 })
    {
        language.set (index);
        const auto suffix = index == 1 ? juce::String ("en") : juce::String ("zh");
        gallery.repaint();
        // Each language's panel is saved as controls_en.png or controls_zh.png.
        writePng (snapshot (gallery), folder.getChildFile ("controls_" + suffix + ".png"));

        juce::Component window;
        window.setSize (1280, 680);
        // A fresh panel sits behind the overlay so the overlay is seen over the real controls.
        Gallery behind;
        window.addAndMakeVisible (behind);
        auto* overlay = new CustomDialogComponent (new DialogBody(), tr ("Select_MIDI_Device"), true, 36, true);
        window.addAndMakeVisible (overlay);
        const auto withOverlay = snapshot (window);
        writePng (withOverlay, folder.getChildFile ("overlay_" + suffix + ".png"));
        // The top 40 px of the panel are left out so the count comes from the dialog body and not
        // its title.
        EXPECT_GT (inkIn (withOverlay, overlay->getPanel().withTrimmedTop (40)), 300) << "dialog body";
        // The overlay was made with new and is deleted here, which also takes it out of the window
        // before the language window is added.
        delete overlay;

        auto* languageWindow = new LanguageChangeWindow (LanguageManager::getInstance(), "2.2.29");
        window.addAndMakeVisible (languageWindow);
        languageWindow->setBounds (window.getLocalBounds());
        const auto withLanguage = snapshot (window);
        writePng (withLanguage, folder.getChildFile ("language_" + suffix + ".png"));
        // The area checked is the middle of the 1280 x 680 window, where the language box is
        // expected to draw.
        EXPECT_GT (inkIn (withLanguage, { 440, 230, 400, 220 }), 300) << "language box";
        delete languageWindow;
        pumpMessages (20); // the window's first change notification finds it gone
    }

    for (const auto* name : { "controls_en.png", "controls_zh.png", "overlay_en.png", "overlay_zh.png",
                              "language_en.png", "language_zh.png" })
    {
        // Each saved file is read back to confirm the writing produced a picture of the full panel
        // size.
        const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
        EXPECT_EQ (image.getWidth(), 1280) << name;
        EXPECT_EQ (image.getHeight(), 680) << name;
    }
    if (keep != nullptr && *keep != 0)
        std::cout << "snapshots in " << folder.getFullPathName() << std::endl;
}
