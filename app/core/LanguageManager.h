#pragma once
// Interface texts: turns text keys into the current language.
// (Least body until the language tables land: every key reads as itself.)
#include <juce_core/juce_core.h>
#include <string>

class LanguageManager
{
public:
    static LanguageManager* getInstance();
    static void destroyInstance();

    juce::String translate (const std::string& key) const;
    std::string lookup (const std::string& key) const;
    void setLanguage (int index);
    int getLanguage() const { return currentIndex; }
    void saveLanguage();

private:
    LanguageManager() = default;
    int currentIndex = 1;
};

class LangChangeDelegate
{
public:
    virtual ~LangChangeDelegate() = default;
    virtual void languageChanged() {}
};
