// The fuzz drivers outside a fuzzing run: their seeds are inputs the readers
// take, and every input that once broke a reader (tests/fixtures/fuzz/<driver>/)
// goes through it cleanly; the sanitizer build checks how.
#include "drivers/FuzzDrivers.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <set>
#include <stdexcept>

namespace
{
using hvfuzz::Bytes;

juce::File findingsFolder()
{
    return juce::File (HV_FIXTURE_DIR).getChildFile ("fuzz");
}

// A heap copy of exactly the input's size (never a null pointer), so the
// sanitizer sees a read past its end. A failed driver check is a test failure.
bool runExact (const hvfuzz::FuzzDriver& driver, const Bytes& input)
{
    std::unique_ptr<uint8_t[]> copy (new uint8_t[std::max<size_t> (input.size(), 1)]);
    std::copy (input.begin(), input.end(), copy.get());
    try
    {
        return driver.run (copy.get(), input.size());
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << e.what();
        return false;
    }
}

std::vector<std::string> driverNames()
{
    std::vector<std::string> names;
    for (const auto& driver : hvfuzz::fuzzDrivers())
        names.push_back (driver.name);
    return names;
}

class FuzzDriver : public testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        hvfuzz::setFailureHandler ([] (const char* what) { throw std::runtime_error (what); });
    }
    void TearDown() override { hvfuzz::setFailureHandler (nullptr); }
    const hvfuzz::FuzzDriver& driver() const { return *hvfuzz::findFuzzDriver (GetParam()); }
};

TEST_P (FuzzDriver, EverySeedIsAnInputTheReaderTakes)
{
    const auto seeds = driver().seeds();
    ASSERT_FALSE (seeds.empty());
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        EXPECT_TRUE (runExact (driver(), seeds[i])) << "seed " << i;
        // Seeds stay small, so that mutating them is quick.
        EXPECT_LT (seeds[i].size(), 16u * 1024u) << "seed " << i;
    }
}

TEST_P (FuzzDriver, PastFindingsRunCleanly)
{
    const auto folder = findingsFolder().getChildFile (GetParam());
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        const auto* bytes = static_cast<const uint8_t*> (block.getData());
        runExact (driver(), Bytes (bytes, bytes + block.getSize()));
    }
}

INSTANTIATE_TEST_SUITE_P (Drivers, FuzzDriver, testing::ValuesIn (driverNames()),
                          [] (const auto& info) { return info.param; });

TEST (FuzzDrivers, EachNameIsOneDriverAndEveryFindingsFolderHasOne)
{
    // The fuzz program picks its driver by name.
    std::set<std::string> names;
    for (const auto& driver : hvfuzz::fuzzDrivers())
        EXPECT_TRUE (names.insert (driver.name).second) << driver.name << " twice";
    for (const auto& folder : findingsFolder().findChildFiles (juce::File::findDirectories, false))
        EXPECT_NE (hvfuzz::findFuzzDriver (folder.getFileName().toStdString()), nullptr) << folder.getFileName();
}

TEST (FuzzDrivers, PartsSplitAtTheMarkerAndMissingOnesAreEmpty)
{
    const Bytes a { 1, 2 }, b {}, c { 3 };
    const auto joined = hvfuzz::joinParts ({ a, b, c });
    EXPECT_EQ (hvfuzz::splitParts (joined.data(), joined.size(), 3), (std::vector<Bytes> { a, b, c }));
    EXPECT_EQ (hvfuzz::splitParts (joined.data(), joined.size(), 4), (std::vector<Bytes> { a, b, c, {} }));
    // The last part keeps what follows.
    const auto two = hvfuzz::splitParts (joined.data(), joined.size(), 2);
    ASSERT_EQ (two.size(), 2u);
    EXPECT_EQ (two[0], a);
    EXPECT_EQ (two[1], hvfuzz::joinParts ({ b, c }));
}
} // namespace
