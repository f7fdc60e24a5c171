#pragma once
// Instrument-information files for the export page and merge window tests: a
// record named by its model and second text, and folders of such files made
// one after another, so that their creation times follow their order.
#include "release/model/InstrumentInfo.h"

#include "platform/FilePaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mif
{
// The built-in record with these texts (each at most 32 bytes) and capacity
// blocks of 128 KiB.
inline InstrumentRecord record (const std::string& model, const std::string& second, uint32_t blocks = 2048)
{
    auto r = defaultInstrumentRecord();
    std::fill (r.modelName.begin(), r.modelName.end(), 0);
    std::fill (r.secondText.begin(), r.secondText.end(), 0);
    std::copy (model.begin(), model.begin() + (std::ptrdiff_t) std::min<size_t> (model.size(), 32), r.modelName.begin());
    std::copy (second.begin(), second.begin() + (std::ptrdiff_t) std::min<size_t> (second.size(), 32), r.secondText.begin());
    r.flashBlockCount = blocks;
    return r;
}

inline juce::String write (const juce::File& file, const InstrumentRecord& r)
{
    EXPECT_TRUE (writeInstrumentInfoFile (file.getFullPathName(), r)) << file.getFullPathName();
    return file.getFullPathName();
}

// Files written oldest first: each is born a few milliseconds after the one
// before (the history orders by creation time, which no call can set).
inline std::vector<juce::String> writeInOrder (const juce::File& folder, const std::vector<std::string>& names)
{
    std::vector<juce::String> paths;
    folder.createDirectory();
    for (const auto& name : names)
    {
        if (! paths.empty())
        {
            const auto before = fileCreationTime (paths.back()).value_or (0);
            while (juce::Time::currentTimeMillis() <= before + 1)
                juce::Thread::sleep (1);
        }
        paths.push_back (write (folder.getChildFile (name + ".mif"), record (name, "")));
    }
    for (size_t i = 1; i < paths.size(); ++i)
        EXPECT_LT (fileCreationTime (paths[i - 1]).value_or (0), fileCreationTime (paths[i]).value_or (0)) << paths[i];
    return paths;
}
} // namespace mif
