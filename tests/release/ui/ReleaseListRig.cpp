#include "release/ui/ReleaseListRig.h"

#include <X11/Xlib.h>

namespace releaselists
{
// Without a window manager nobody hands the focus back to the window after a
// box or a menu had it, and the program's own request carries a stale time
// stamp that the X server ignores; so the focus is set here as a window
// manager would.
//
// The program learns of a focus change from an event, and when it counted the
// window as unfocused until then it handles that event by giving the window
// itself the keyboard focus. Such an event can sit unread in the X library's
// queue of the program's connection, which the program drains only when more
// data arrives on its socket: with real mouse events that happens at once,
// with the tests' events it may happen in the middle of a later step and take
// the focus from the component the test focused. An event sent to the window
// makes the program drain that queue now.
void focusWindow (juce::Component& top, bool evenWhenFocused)
{
    auto* peer = top.getPeer();
    ASSERT_NE (peer, nullptr);
    static Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto window = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (! peer->isFocused() || evenWhenFocused)
        XSetInputFocus (display, window, RevertToParent, CurrentTime);

    static const Atom nudge = XInternAtom (display, "HV_TEST_NUDGE", False);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = nudge;
    event.xclient.format = 32;
    XSendEvent (display, window, False, 0, &event);
    // Once the server has answered, the events are on the program's socket.
    XSync (display, False);
    hvtest::pumpMessages (evenWhenFocused ? 150 : 20);
    EXPECT_TRUE (peer->isFocused());
}
} // namespace releaselists
