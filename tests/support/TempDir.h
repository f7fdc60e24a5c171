#pragma once
// A fresh folder per test, removed afterwards.
#include <juce_core/juce_core.h>

namespace hvtest
{
class TempDir
{
public:
    TempDir()
        : dir (juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("hvtest", "", false))
    {
        dir.createDirectory();
    }
    ~TempDir() { dir.deleteRecursively(); }
    TempDir (const TempDir&) = delete;
    TempDir& operator= (const TempDir&) = delete;

    const juce::File& file() const { return dir; }
    juce::File child (const juce::String& name) const { return dir.getChildFile (name); }
    std::string path() const { return dir.getFullPathName().toStdString(); }

private:
    juce::File dir;
};
} // namespace hvtest
