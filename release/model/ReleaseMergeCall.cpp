#include "release/model/ReleaseMergeCall.h"

#include "shared/LanguageManager.h"

// MERGE PENDING: the merge of expansion files is being built beside this job;
// until it lands the job reports a failed merge with the plain error text.
// Replace the body by (release/model/ExpansionMerge.h):
//     return mergeExpansionFiles (errors, info, inputs, outputPath);
bool callExpansionMerge (InstrumentInfo& info, std::vector<juce::String>& errors, const std::vector<juce::String>& inputs,
                         const juce::String& outputPath)
{
    juce::ignoreUnused (info, inputs, outputPath);
    errors.push_back (LanguageManager::getInstance()->translate ("Error"));
    return false;
}
