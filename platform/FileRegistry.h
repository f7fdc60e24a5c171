#pragma once
// A registry kept in one XML file, for systems without a registry of their
// own. Every change is saved at once (through a temporary file and a rename);
// a missing or unreadable file is an empty store. Access rights are enforced as
// the Windows registry does: reading needs a key opened for reading, writing
// one opened for setting values. One thread at a time.
#include "platform/Registry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

class FileRegistry : public Registry
{
public:
    // onNotify runs on notifyAssociationsChanged (the desktop's refresh).
    explicit FileRegistry (const juce::File& storeFile, std::function<void (Registry&)> onNotify = {});
    ~FileRegistry() override;

    Key openKey (Root root, const std::string& path, Access access) override;
    bool createKey (Root root, const std::string& path) override;
    bool readDefaultValue (Key key, char* buffer, std::size_t capacity, std::size_t& size) override;
    bool writeDefaultValue (Key key, const std::string& text) override;
    void closeKey (Key key) override;
    bool deleteTree (Root root, const std::string& path) override;
    void notifyAssociationsChanged() override;

    // Inspection without handles: whether the key exists, and its default value.
    bool keyExists (Root root, const std::string& path) const;
    std::optional<std::string> getDefaultValue (Root root, const std::string& path) const;
    // The name of the key as stored (its case as created); empty when missing.
    std::string getStoredName (Root root, const std::string& path) const;
    int getNumOpenKeys() const { return (int) openKeys.size(); }
    const juce::File& getStoreFile() const { return file; }

private:
    struct Node
    {
        std::string name;
        std::optional<std::string> value;
        std::vector<std::unique_ptr<Node>> children;
    };
    struct OpenKey
    {
        Root root;
        std::string path;
        Access access;
    };

    static bool splitPath (const std::string& path, std::vector<std::string>& parts);
    Node* find (Root root, const std::string& path) const;
    Node& rootNode (Root root) const;
    const OpenKey* findOpen (Key key) const;
    void load();
    bool save() const;

    juce::File file;
    std::function<void (Registry&)> onNotify;
    std::unique_ptr<Node> currentUser, classesRoot;
    std::map<Key, OpenKey> openKeys;
    Key nextKey = 1;

    JUCE_DECLARE_NON_COPYABLE (FileRegistry)
};
