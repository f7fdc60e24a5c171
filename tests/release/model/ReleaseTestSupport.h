#pragma once
// What the release data tests share: files written and read as bytes, the
// program's release manager on fresh data files, folders and files that
// cannot be written (support/UnwritableFiles.h), and a picture of a folder tree.
#include "platform/FileIO.h"
#include "release/model/ReleaseManager.h"

#include "support/TempDir.h"
#include "support/UnwritableFiles.h"

#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace hvtest
{
inline void writeText (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.data(), text.size());
}

inline std::string readText (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

inline juce::String pathOf (const juce::File& file) { return file.getFullPathName(); }

// The program's release manager on empty data files in the test's own
// application folder; gone again, with its files, at the end.
class FreshReleaseManager
{
public:
    FreshReleaseManager()
    {
        clear();
        manager = ReleaseManager::getInstance();
    }
    ~FreshReleaseManager() { clear(); }

    ReleaseManager& operator*() const { return *manager; }
    ReleaseManager* operator->() const { return manager; }

    static void clear()
    {
        ReleaseManager::deleteInstance();
        const auto files = ReleaseManager::DataFiles::ofApplication();
        for (const auto& path : { files.recentTargets, files.recentTargets + ".bak", files.targetSizes, files.packSizes })
            juce::File (path).deleteFile();
    }

private:
    ReleaseManager* manager = nullptr;
};

// Records what the listeners hear, in order, with the thread that called.
struct RecordingListener : TargetListener
{
    explicit RecordingListener (std::string name = {}, std::vector<std::string>* shared = nullptr)
        : name (std::move (name)), log (shared != nullptr ? shared : &own)
    {
    }
    void recentTargetsChanged() override { record ("recent"); }
    void targetChanged() override { record ("target"); }
    void targetFileSaved (juce::String path) override { record ("targetSaved " + path.toStdString()); }
    void packFileSaved (juce::String path) override { record ("packSaved " + path.toStdString()); }

    void record (const std::string& what)
    {
        log->push_back (name.empty() ? what : name + ": " + what);
        threads.push_back (std::this_thread::get_id());
    }

    std::string name;
    std::vector<std::string> own;
    std::vector<std::string>* log;
    std::vector<std::thread::id> threads;
};

// Every file below root (hidden ones too) with its bytes, by relative path. A
// named pipe, a device or a dangling link is listed without being opened.
inline std::map<std::string, std::string> treeOf (const juce::File& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        tree[file.getRelativePathFrom (root).toStdString()] =
            file.isDirectory() ? "<folder>" : regularFileSize (file).has_value() ? readText (file) : "<no plain file>";
    }
    return tree;
}
} // namespace hvtest
