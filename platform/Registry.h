#pragma once
// The part of a system registry that document-type registration needs: keys
// under two roots, each key with an unnamed default text value. The shape
// follows the Windows registry calls (open with access rights, create, query
// into the caller's buffer, set, close, delete a tree, tell the shell), so the
// registration rules run unchanged on any store behind it.
//
// Paths are subkey names joined by "\" ("voi_open\shell\open\command"); key
// names compare without regard to case and keep the case they were created
// with. Texts are bytes in the system code page (UTF-8 here).
#include <cstddef>
#include <string>

class Registry
{
public:
    enum class Root
    {
        currentUser,
        classesRoot
    };
    enum class Access
    {
        read,
        setValue,
        all
    };
    // An open key; 0 is none.
    using Key = unsigned int;

    virtual ~Registry() = default;

    // Opens an existing key; 0 when it does not exist or the path is not valid.
    virtual Key openKey (Root root, const std::string& path, Access access) = 0;
    // Creates the key and any missing keys above it; true when it exists afterwards.
    virtual bool createKey (Root root, const std::string& path) = 0;
    // Copies the default value with its terminating NUL into the buffer of
    // `capacity` bytes; `size` gets the bytes the value needs. Fails when the
    // key is not open for reading, has no default value, or the value does not
    // fit (the buffer is then left as it was).
    virtual bool readDefaultValue (Key key, char* buffer, std::size_t capacity, std::size_t& size) = 0;
    // Sets the default value; fails when the key is not open for setting values.
    virtual bool writeDefaultValue (Key key, const std::string& text) = 0;
    virtual void closeKey (Key key) = 0;
    // Deletes the key with all its subkeys; false when it does not exist.
    virtual bool deleteTree (Root root, const std::string& path) = 0;
    // Tells the desktop that the document-type associations changed.
    virtual void notifyAssociationsChanged() = 0;
};
