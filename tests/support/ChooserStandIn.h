#pragma once
// Answers every file chooser with the next prepared file (juce::File()
// cancels; none left cancels too) and keeps what was asked, for its lifetime.
#include "controls/FileChooserSeam.h"

#include <vector>

namespace hvtest
{
class ChooserStandIn
{
public:
    ChooserStandIn()
        : scope ([this] (const FileChoiceRequest& request, FileChoiceCallback done)
                 {
                     requests.push_back (request);
                     const auto answer = answers.empty() ? juce::File() : answers.front();
                     if (! answers.empty())
                         answers.erase (answers.begin());
                     done (answer);
                 })
    {
    }

    void answer (const juce::File& file) { answers.push_back (file); }
    void cancel() { answers.push_back ({}); }

    std::vector<juce::File> answers;
    std::vector<FileChoiceRequest> requests;

private:
    ScopedFileChooserStandIn scope;
};
} // namespace hvtest
