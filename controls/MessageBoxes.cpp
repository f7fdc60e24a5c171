/*
 * Shows alert boxes on the message thread, whichever thread asks. On that thread a box is opened
 * either asynchronously or in a modal loop. From any other thread, openBoxFromWorker posts the
 * opening and waits on events. Confirm boxes reduce the window's result to 1 for the first button
 * and 0 otherwise. The second half hosts an owned content component in a framed overlay that dims
 * the main window's content; the overlay is deleted by its close button or by closeOverlayDialog,
 * and its destructor releases the content first.
 */
#include "controls/MessageBoxes.h"
#include "controls/ApplicationDelegate.h"
#include "controls/ControlPictures.h"
#include "controls/CustomSkinColor.h"
#include "shared/LanguageManager.h"

#include <atomic>

namespace
{
// The text is looked up on each call, so a language change made while the program runs shows in
// the next box.
juce::String okText() { return LanguageManager::getInstance()->translate ("OK"); }

// Buttons appear in the order given, so the first string is the button the result reports as 1.
juce::MessageBoxOptions boxOptions (juce::MessageBoxIconType icon, const juce::String& title,
                                    const juce::String& message, const juce::StringArray& buttons)
{
    auto options = juce::MessageBoxOptions().withIconType (icon).withTitle (title).withMessage (message);
    for (const auto& b : buttons)
        options = options.withButton (b);
    return options;
}

// Without a MessageManager there is no message thread, so this is false and callers take the
// worker path. There callAsync fails to post, and 0 comes back.
bool onMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

// Opens the box and returns; done receives the box's result when it closes:
// 1 for the first of two buttons, 0 for the second, Escape or a single button.
void openBox (const juce::MessageBoxOptions& options, std::function<void (int)> done)
{
    juce::AlertWindow::showAsync (options, [done] (int result) {
        if (done)
            done (result);
    });
}

// Opens the box and waits in a modal loop until it closes.
int runBox (const juce::MessageBoxOptions& options) { return juce::AlertWindow::show (options); }

// From a worker: has the message thread open the box and waits until it is
// open, or with waitForAnswer until it has closed. The answer is also handed
// to done on the message thread. Gives 0 when the message loop is gone.
int openBoxFromWorker (const juce::MessageBoxOptions& options, bool waitForAnswer, std::function<void (int)> done)
{
    // The state is shared, not on the worker's stack, so the posted call and the box's callback
    // still have a live State after a worker has given up and returned.
    struct State
    {
        juce::WaitableEvent opened, answered;
        std::atomic<int> result { 0 };
    };
    auto state = std::make_shared<State>();
    // options and done are copied into the posted call. opened is signalled once showAsync has
    // returned, so waiting on it means the box exists. answered is signalled after done has run,
    // so a blocking caller returns only after done has seen the result.
    const bool posted = juce::MessageManager::callAsync ([state, options, done] {
        openBox (options, [state, done] (int result) {
            state->result = result;
            if (done)
                done (result);
            state->answered.signal();
        });
        state->opened.signal();
    });
    if (! posted)
        return 0;

    // Waits in 50 ms steps rather than forever, so a worker is released with 0 once the
    // MessageManager has been deleted. When only opened is awaited, the value returned is whatever
    // result holds at that moment, normally still 0.
    auto& event = waitForAnswer ? state->answered : state->opened;
    while (! event.wait (50))
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return 0;
    return state->result;
}

// blocking decides how long the caller waits. On the message thread it runs a modal loop; from a
// worker it waits until the box has closed. Otherwise the caller returns once the box is open, or
// at once on the message thread.
void showOneButtonBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                       bool blocking)
{
    const auto options = boxOptions (icon, title, message, { okText() });
    if (! onMessageThread())
        openBoxFromWorker (options, blocking, nullptr);
    else if (blocking)
        runBox (options);
    else
        openBox (options, nullptr);
}
} // namespace

void showInfoBox (const juce::String& title, const juce::String& message, bool blocking)
{
    showOneButtonBox (juce::MessageBoxIconType::InfoIcon, title, message, blocking);
}

void showWarningBox (const juce::String& title, const juce::String& message, bool blocking)
{
    showOneButtonBox (juce::MessageBoxIconType::WarningIcon, title, message, blocking);
}

void showConfirmBox (const juce::String& title, const juce::String& message, const juce::String& firstButton,
                     const juce::String& secondButton, std::function<void (int)> callback)
{
    const auto options = boxOptions (juce::MessageBoxIconType::QuestionIcon, title, message,
                                     { firstButton, secondButton });
    // Any result other than 1 becomes 0, so every way of closing the box other than the first
    // button reads as the second.
    auto done = [callback] (int result) {
        if (callback)
            callback (result == 1 ? 1 : 0);
    };
    if (onMessageThread())
        openBox (options, done);
    else
        openBoxFromWorker (options, false, done);
}

bool showConfirmBoxModal (const juce::String& title, const juce::String& message, const juce::String& firstButton,
                          const juce::String& secondButton)
{
    const auto options = boxOptions (juce::MessageBoxIconType::QuestionIcon, title, message,
                                     { firstButton, secondButton });
    // From a worker whose message loop has vanished, the 0 reads as the second button, so the
    // function returns false.
    const int result = onMessageThread() ? runBox (options) : openBoxFromWorker (options, true, nullptr);
    return result == 1;
}

// --- CustomDialogComponent -------------------------------------------------------------

CustomDialogComponent::CustomDialogComponent (juce::Component* body, const juce::String& titleText,
                                              bool withCloseButton, int justification, bool withDivider)
    : content (body), titleJustification (justification), hasCloseButton (withCloseButton), hasDivider (withDivider)
{
    // The overlay covers a fixed 1280 by 680 area at its parent's origin, whatever size the parent
    // has.
    setBounds (0, 0, overlayWidth, overlayHeight);

    // A null body gives a zero-size body and a panel that is only the title strip. For example, a
    // 600 by 400 body gives a panel at (340, 120) that is 600 by 440, with the body at (340, 160).
    const int w = content != nullptr ? content->getWidth() : 0;
    const int h = content != nullptr ? content->getHeight() : 0;
    // Centres the panel, title strip included, in the window's area.
    panel = { (overlayWidth - w) / 2, (overlayHeight - titleHeight - h) / 2, w, h + titleHeight };
    if (content != nullptr)
    {
        content->setBounds (panel.getX(), panel.getY() + titleHeight, w, h);
        content->setVisible (true);
        addChildComponent (content.get(), 100);
    }

    // Line breaks become spaces, because the label is a single row 20 pixels high.
    title = titleText.replaceCharacter ('\n', ' ');
    titleLabel = std::make_unique<CustomLabel>();
    titleLabel->setText (title, juce::dontSendNotification);
    titleLabel->setFont (createAppFont (20.0f));
    titleLabel->setJustification (titleJustification);
    titleLabel->setTextColour (juce::Colour (0xFF909090));
    // Left-justified titles start 10 pixels inside the panel. Any other justification centres a
    // 400-pixel label on the panel's middle, for example x 440 for the 600-wide panel above.
    const int labelX = titleJustification == juce::Justification::centredLeft ? panel.getX() + 10
                                                                                : panel.getX() + panel.getWidth() / 2 - 200;
    titleLabel->setBounds (labelX, panel.getY() + 10, 400, 20);
    addAndMakeVisible (*titleLabel);

    if (hasCloseButton)
    {
        closeButton = std::make_unique<juce::ImageButton>();
        // Clicks count only where the picture is mostly opaque.
        closeButton->setImages (false, false, true, getEmbeddedPicture (ControlPictures::Close), 1.0f,
                                juce::Colours::transparentBlack, {}, 1.0f, juce::Colours::transparentBlack, {},
                                1.0f, juce::Colour (0xFF2D9C64), 129.0f / 255.0f);
        // The close button sits in the title strip, 10 pixels in from the panel's top and right
        // edges.
        closeButton->setBounds (panel.getRight() - 30, panel.getY() + 10, 20, 20);
        closeButton->addListener (this);
        addAndMakeVisible (*closeButton);
    }
}

// The content is released first; left to the default order, members go in reverse declaration
// order, so the close button would go first.
CustomDialogComponent::~CustomDialogComponent()
{
    content.reset();
    titleLabel.reset();
    closeButton.reset();
}

// Fills the panel black with a lighter title strip, then frames it with four one-pixel rectangles
// drawn just outside the panel's bounds.
void CustomDialogComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xC0000000));
    g.setColour (juce::Colour (0xFF000000));
    g.fillRect (panel);
    g.setColour (juce::Colour (0xFF151515));
    g.fillRect (panel.getX(), panel.getY(), panel.getWidth(), titleHeight);

    const int x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();
    g.setColour (juce::Colour (0xFF909090));
    g.fillRect (x - 1, y - 1, w + 2, 1);
    g.fillRect (x - 1, y + h, w + 2, 1);
    g.fillRect (x - 1, y - 1, 1, h + 2);
    g.fillRect (x + w, y - 1, 1, h + 2);

    if (hasDivider)
        g.fillRect (x + 100, 7, 1, 26);
}

// Deletes this overlay from inside its own listener, so nothing of the overlay may be used after
// the call returns.
void CustomDialogComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        closeOverlayDialog (this);
}

// --- showing and closing ---------------------------------------------------------------

void showOverlayDialog (juce::Component* content, bool hasCloseButton, const juce::String& title,
                        int titleJustification, bool hasDivider)
{
    // With no current application delegate the window passed on is null, and showOverlayDialogOver
    // then deletes the content.
    auto* application = ApplicationDelegate::current();
    showOverlayDialogOver (application != nullptr ? application->getMainComponentHolder() : nullptr, content,
                           hasCloseButton, title, titleJustification, hasDivider);
}

CustomDialogComponent* showOverlayDialogOver (juce::DocumentWindow* window, juce::Component* content,
                                              bool hasCloseButton, const juce::String& title,
                                              int titleJustification, bool hasDivider)
{
    // Ownership is taken first, so each early return deletes the content.
    std::unique_ptr<juce::Component> owned (content);
    auto* parent = window != nullptr ? window->getContentComponent() : nullptr;
    if (parent == nullptr || owned == nullptr)
        return nullptr;

    // The parent holds the overlay only as a child and does not own it. It lives until its close
    // button or closeOverlayDialog deletes it.
    auto* overlay = new CustomDialogComponent (owned.release(), title, hasCloseButton, titleJustification, hasDivider);
    overlay->setVisible (true);
    parent->addAndMakeVisible (overlay);
    // The overlay is raised above its siblings without taking keyboard focus.
    overlay->toFront (false);
    return overlay;
}

void closeOverlayDialog (juce::Component* overlay) { delete overlay; }
