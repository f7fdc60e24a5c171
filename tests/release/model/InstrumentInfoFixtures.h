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
// before (the history orders by creation time, which no call can set). A
// name "model-second" holds those texts, so an import of the file lands on
// itself.
inline std::vector<juce::String> writeInOrder (const juce::File& folder, const std::vector<std::string>& names)
{
    std::vector<juce::String> paths;
    folder.createDirectory();
    for (const auto& name : names)
    {
        if (! paths.empty())
        {
            // The file system's clock runs in coarse steps: wait until a new
            // file is born in a later millisecond than the last one.
            const auto before = fileCreationTime (paths.back()).value_or (0);
            const auto probe = folder.getChildFile (".probe");
            for (int tries = 0; tries < 2000; ++tries)
            {
                probe.replaceWithText ("x");
                const auto born = fileCreationTime (probe.getFullPathName()).value_or (0);
                probe.deleteFile();
                if (born > before)
                    break;
                juce::Thread::sleep (1);
            }
        }
        const auto dash = name.rfind ('-');
        const auto model = dash == std::string::npos ? name : name.substr (0, dash);
        const auto second = dash == std::string::npos ? std::string() : name.substr (dash + 1);
        paths.push_back (write (folder.getChildFile (name + ".mif"), record (model, second)));
    }
    for (size_t i = 1; i < paths.size(); ++i)
        EXPECT_LT (fileCreationTime (paths[i - 1]).value_or (0), fileCreationTime (paths[i]).value_or (0)) << paths[i];
    return paths;
}
} // namespace mif
