#pragma once
// The merge as the merge job calls it: the inputs joined into the output for
// the keyboard of `info`, problem lines appended to errors; true when the
// output was written. The record stays as the merge leaves it.
#include "release/model/InstrumentInfo.h"

#include <juce_core/juce_core.h>

#include <vector>

bool callExpansionMerge (InstrumentInfo& info, std::vector<juce::String>& errors, const std::vector<juce::String>& inputs,
                         const juce::String& outputPath);
