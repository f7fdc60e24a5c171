#include "device/ui/DeviceSelectWindow.h"

DeviceSelectWindow::DeviceSelectWindow (MainComponent& owner) : mainComponent (owner) { setSize (640, 400); }

DeviceSelectWindow::~DeviceSelectWindow() { MIDIController::getInstance()->removeDelegate (this); }
