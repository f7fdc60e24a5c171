#include "app/HalvaneApplication.h"

START_JUCE_APPLICATION (HalvaneApplication)
