#pragma once
// Answers every file chooser behind the seam for the test: with the next
// prepared file (juce::File() cancels), keeping what was asked.
#include "controls/FileChooserSeam.h"

#include <vector>

namespace hvtest
{
class ChooserStandIn
{
public:
    ChooserStandIn()
        : scope ([this] (const FileChoiceRequest& request, FileChoiceCallback done) {
              requests.push_back (request);
              const auto answer = answers.empty() ? juce::File() : answers.front();
              if (! answers.empty())
                  answers.erase (answers.begin());
              done (answer);
          })
    {
    }

    std::vector<juce::File> answers;
    std::vector<FileChoiceRequest> requests;

private:
    ScopedFileChooserStandIn scope;
};
} // namespace hvtest
