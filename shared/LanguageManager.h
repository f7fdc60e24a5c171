#pragma once
// Interface texts: turns text keys into the current language's texts.
//
// One manager per process, created on first use on the message thread; it picks
// the language from the "language" file of the application folder, else from the
// system language, and holds the key-to-text map of that language. translate and
// lookup only read the map and may be called from workers; the map changes only
// through setLanguage on the message thread, while no worker runs.
#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class LanguageManager
{
public:
    static constexpr int languageCount = 8;

    static LanguageManager* getInstance();
    static void destroyInstance();

    // Picks and loads a language: the first byte of languageFile when it is 1 to 8,
    // else the table whose system-language codes hold systemLanguage (an ISO 639
    // name), else English. A missing languageFile is created empty.
    LanguageManager (const juce::File& languageFile, const std::string& systemLanguage);

    juce::String translate (const std::string& key) const;
    // The key's text with every backslash-n pair turned into a line feed; "unknown"
    // when the current table lacks the key.
    std::string lookup (const std::string& key) const;

    // Loads table 1 to 8; nothing happens for 0 or the current index.
    void setLanguage (int index);
    // 0 until a table was loaded, then 1 to 8.
    int getLanguage() const { return currentIndex; }
    // Writes the current index as the language file's first byte, keeping the rest.
    void saveLanguage();

    const juce::File& getLanguageFile() const { return languageFile; }

    // Index 1 to 8 -> the key naming that language, and the embedded table's
    // resource name; nullptr outside 1 to 8.
    static const char* nameKey (int index);
    static const char* tableResourceName (int index);

    // The language whose semicolon-separated system-language codes include name
    // exactly; 0 when none does.
    static int languageForSystemName (const std::string& name);

    // The key/text pairs of a property-list table in document order, duplicates
    // included; false (and no pairs) when it does not parse.
    using TableEntries = std::vector<std::pair<std::string, std::string>>;
    static bool readTable (const char* data, size_t size, TableEntries& entries);
    // The map of a table: the first text of a key wins; empty when it does not parse.
    static std::map<std::string, std::string> tableMap (const char* data, size_t size);

private:
    juce::File languageFile;
    std::map<std::string, std::string> texts;
    int currentIndex = 0;
};

// Told after the user picked another interface language.
class LangChangeDelegate
{
public:
    virtual ~LangChangeDelegate() = default;
    virtual void languageChanged() {}
};
