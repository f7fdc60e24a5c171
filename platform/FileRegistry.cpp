/*
 * Keeps one in-memory tree of keys for each root, read from the XML store at construction and
 * written back whole by save after each change to a tree. A handle from openKey records a root, a
 * path and an access right, not a node. Each read or write through a handle looks the path up
 * again, so a key deleted while open makes later calls through its handle fail. Names are matched
 * case-insensitively at every level by a linear search of a node's children, and handles are
 * counted up from 1.
 */
#include "platform/FileRegistry.h"
#include "platform/FileIO.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* rootName (Registry::Root root)
{
    return root == Registry::Root::currentUser ? "HKEY_CURRENT_USER" : "HKEY_CLASSES_ROOT";
}

// Both names are decoded from UTF-8 before comparing, so case is ignored per character rather than
// per byte.
bool sameName (const std::string& a, const std::string& b)
{
    return juce::String::fromUTF8 (a.data(), (int) a.size())
        .equalsIgnoreCase (juce::String::fromUTF8 (b.data(), (int) b.size()));
}

std::string utf8 (const juce::String& text) { return text.toStdString(); }
} // namespace

FileRegistry::FileRegistry (const juce::File& storeFile, std::function<void (Registry&)> notify)
    : file (storeFile), onNotify (std::move (notify)), currentUser (std::make_unique<Node>()),
      classesRoot (std::make_unique<Node>())
{
    // A missing or malformed file leaves both trees empty; loading never writes the file.
    load();
}

FileRegistry::~FileRegistry() = default;

// "a\b" gives {"a", "b"}. "\a", "a\" and "a\\b" each produce an empty part and fail. On failure
// parts may hold the names split so far, so callers look only at the return value.
bool FileRegistry::splitPath (const std::string& path, std::vector<std::string>& parts)
{
    // Like the Windows registry: no empty names, so no leading, trailing or
    // doubled separators.
    parts.clear();
    if (path.empty())
        return false;
    size_t start = 0;
    while (true)
    {
        const auto end = path.find ('\\', start);
        const auto part = path.substr (start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty())
            return false;
        parts.push_back (part);
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

FileRegistry::Node& FileRegistry::rootNode (Root root) const
{
    return root == Root::currentUser ? *currentUser : *classesRoot;
}

// splitPath rejects an empty path, so this never returns the root node itself. When two children
// share a name, the first one wins.
FileRegistry::Node* FileRegistry::find (Root root, const std::string& path) const
{
    std::vector<std::string> parts;
    if (! splitPath (path, parts))
        return nullptr;
    Node* node = &rootNode (root);
    for (const auto& part : parts)
    {
        const auto it = std::find_if (node->children.begin(), node->children.end(),
                                      [&] (const auto& child) { return sameName (child->name, part); });
        if (it == node->children.end())
            return nullptr;
        node = it->get();
    }
    return node;
}

const FileRegistry::OpenKey* FileRegistry::findOpen (Key key) const
{
    const auto it = openKeys.find (key);
    return it == openKeys.end() ? nullptr : &it->second;
}

// Only an existing key can be opened. Opening the same path again gives a new handle, and each
// handle stays in openKeys until closeKey.
Registry::Key FileRegistry::openKey (Root root, const std::string& path, Access access)
{
    if (find (root, path) == nullptr)
        return 0;
    const Key key = nextKey++;
    openKeys[key] = OpenKey { root, path, access };
    return key;
}

// Missing levels take the name as given; existing levels keep their stored case. The file is saved
// only when something was added, so creating an existing key returns true without touching it. A
// failed save keeps the new nodes in memory but returns false.
bool FileRegistry::createKey (Root root, const std::string& path)
{
    std::vector<std::string> parts;
    if (! splitPath (path, parts))
        return false;
    Node* node = &rootNode (root);
    bool created = false;
    for (const auto& part : parts)
    {
        auto it = std::find_if (node->children.begin(), node->children.end(),
                                [&] (const auto& child) { return sameName (child->name, part); });
        if (it == node->children.end())
        {
            auto child = std::make_unique<Node>();
            child->name = part;
            node->children.push_back (std::move (child));
            it = std::prev (node->children.end());
            created = true;
        }
        node = it->get();
    }
    return ! created || save();
}

// Handles opened with read or all may read. size counts the NUL: "abc" gives 4. With capacity 3,
// or a null buffer, the call fails after setting size, so the caller can retry with 4 bytes.
bool FileRegistry::readDefaultValue (Key key, char* buffer, std::size_t capacity, std::size_t& size)
{
    const auto* open = findOpen (key);
    if (open == nullptr || open->access == Access::setValue)
        return false;
    const auto* node = find (open->root, open->path);
    if (node == nullptr || ! node->value.has_value())
        return false;
    size = node->value->size() + 1;
    if (buffer == nullptr || size > capacity)
        return false;
    std::memcpy (buffer, node->value->c_str(), size);
    return true;
}

// The value changes in memory before the save, so it stays changed even when the save fails.
bool FileRegistry::writeDefaultValue (Key key, const std::string& text)
{
    const auto* open = findOpen (key);
    if (open == nullptr || open->access == Access::read)
        return false;
    auto* node = find (open->root, open->path);
    if (node == nullptr)
        return false;
    node->value = text;
    return save();
}

// An unknown handle is ignored.
void FileRegistry::closeKey (Key key) { openKeys.erase (key); }

// The path is split into a parent and a last name: "a\b\c" looks up parent "a\b" and removes "c";
// a one-part path removes from the root. Erasing the unique_ptr frees the whole subtree. Handles
// open below it stay in openKeys, but their lookups then fail.
bool FileRegistry::deleteTree (Root root, const std::string& path)
{
    std::vector<std::string> parts;
    if (! splitPath (path, parts))
        return false;
    const auto name = parts.back();
    parts.pop_back();
    Node* parent = &rootNode (root);
    if (! parts.empty())
    {
        std::string parentPath;
        for (const auto& part : parts)
            parentPath += (parentPath.empty() ? "" : "\\") + part;
        parent = find (root, parentPath);
    }
    if (parent == nullptr)
        return false;
    const auto it = std::find_if (parent->children.begin(), parent->children.end(),
                                  [&] (const auto& child) { return sameName (child->name, name); });
    if (it == parent->children.end())
        return false;
    parent->children.erase (it);
    return save();
}

// Without a callback this does nothing.
void FileRegistry::notifyAssociationsChanged()
{
    if (onNotify)
        onNotify (*this);
}

bool FileRegistry::keyExists (Root root, const std::string& path) const { return find (root, path) != nullptr; }

// nullopt both for a missing key and for a key without a default value.
std::optional<std::string> FileRegistry::getDefaultValue (Root root, const std::string& path) const
{
    if (const auto* node = find (root, path))
        return node->value;
    return std::nullopt;
}

std::string FileRegistry::getStoredName (Root root, const std::string& path) const
{
    const auto* node = find (root, path);
    return node != nullptr ? node->name : std::string();
}

// --- The file --------------------------------------------------------------------------
// <registry>
//   <root name="HKEY_CLASSES_ROOT">
//     <key name=".voi" value="voi_open"/>
//     <key name="voi_open"><key name="DefaultIcon" value="..."/></key>

namespace
{
// A key whose name is empty or holds "\" is skipped with its whole subtree, since splitPath could
// never reach it. A value attribute, even an empty one, gives a value; without one there is none.
// Keys with duplicate names are all kept, and lookups then find the first.
template <typename NodeT>
void readChildren (const juce::XmlElement& element, NodeT& node)
{
    for (auto* child : element.getChildWithTagNameIterator ("key"))
    {
        const auto name = utf8 (child->getStringAttribute ("name"));
        if (name.empty() || name.find ('\\') != std::string::npos)
            continue;
        auto entry = std::make_unique<NodeT>();
        entry->name = name;
        if (child->hasAttribute ("value"))
            entry->value = utf8 (child->getStringAttribute ("value"));
        readChildren (*child, *entry);
        node.children.push_back (std::move (entry));
    }
}

// The value attribute is written only for keys that have a value, so "no value" and "empty value"
// survive a reload.
template <typename NodeT>
void writeChildren (juce::XmlElement& element, const NodeT& node)
{
    for (const auto& child : node.children)
    {
        auto* entry = element.createNewChildElement ("key");
        entry->setAttribute ("name", juce::String::fromUTF8 (child->name.data(), (int) child->name.size()));
        if (child->value.has_value())
            entry->setAttribute ("value", juce::String::fromUTF8 (child->value->data(), (int) child->value->size()));
        writeChildren (*entry, *child);
    }
}
} // namespace

// Root elements with any other name are ignored. A repeated root adds its keys after those already
// read.
void FileRegistry::load()
{
    if (! file.existsAsFile())
        return;
    const auto xml = juce::XmlDocument::parse (file);
    if (xml == nullptr || ! xml->hasTagName ("registry"))
        return;
    for (auto* root : xml->getChildWithTagNameIterator ("root"))
    {
        const auto name = root->getStringAttribute ("name");
        if (name == rootName (Root::currentUser))
            readChildren (*root, *currentUser);
        else if (name == rootName (Root::classesRoot))
            readChildren (*root, *classesRoot);
    }
}

// Both roots are always written, even when empty. replaceFileBytes leaves the previous file in
// place when the write fails.
bool FileRegistry::save() const
{
    juce::XmlElement xml ("registry");
    for (auto root : { Root::currentUser, Root::classesRoot })
    {
        auto* element = xml.createNewChildElement ("root");
        element->setAttribute ("name", rootName (root));
        writeChildren (*element, rootNode (root));
    }
    const auto text = xml.toString().toStdString();
    return replaceFileBytes (file, text.data(), text.size());
}
