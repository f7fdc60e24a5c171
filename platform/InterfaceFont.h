#pragma once
// The font that stands in for the interface family ("Microsoft YaHei", which
// Linux systems lack): a CJK-capable collection with Latin letters too. JUCE
// does not find .ttc collections by name, so the look-and-feel loads it from
// this file.
#include <juce_core/juce_core.h>

// The first of the known locations of the stand-in font that exists; an empty
// File when none does (the look then keeps the framework's fonts).
juce::File interfaceFontFile();

// The first candidate that names an existing file, or an empty File.
juce::File firstExistingFile (const juce::StringArray& candidates);
