#pragma once
// A fresh folder per test, removed afterwards. Made with mkdtemp, so test
// processes running side by side never share one.
#include <cstdlib>
#include <filesystem>
#include <juce_core/juce_core.h>

namespace hvtest
{
class TempDir
{
public:
    TempDir() : dir (makeUnique()) {}
    // std::filesystem, not JUCE: JUCE's recursive delete leaves sockets (an
    // editor copy's instance channel) and so the folders above them.
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path(), ignored);
    }
    TempDir (const TempDir&) = delete;
    TempDir& operator= (const TempDir&) = delete;

    const juce::File& file() const { return dir; }
    juce::File child (const juce::String& name) const { return dir.getChildFile (name); }
    std::string path() const { return dir.getFullPathName().toStdString(); }

private:
    static juce::File makeUnique()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "hvtest-XXXXXX").string();
        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary folder");
        return juce::File (pattern);
    }

    juce::File dir;
};
} // namespace hvtest
