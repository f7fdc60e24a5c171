/*
 * Keeps one language manager, created on the first getInstance and deleted by destroyInstance,
 * after which the next call makes a new one. translate turns lookup's UTF-8 result into a
 * juce::String, and lookup returns the key unchanged.
 */
#include "app/core/LanguageManager.h"

namespace
{
LanguageManager* instance = nullptr;
}

LanguageManager* LanguageManager::getInstance()
{
    if (instance == nullptr)
        instance = new LanguageManager();
    return instance;
}

void LanguageManager::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

juce::String LanguageManager::translate (const std::string& key) const
{
    return juce::String::fromUTF8 (lookup (key).c_str());
}

std::string LanguageManager::lookup (const std::string& key) const { return key; }

void LanguageManager::setLanguage (int index)
{
    // An index outside 1 to 8, such as 0 or 9, is ignored, and the previous language stays.
    if (index >= 1 && index <= 8)
        currentIndex = index;
}

void LanguageManager::saveLanguage() {}
