#pragma once
// The framework's own texts that the program shows (its file chooser and the
// question before a file is replaced), each with the key that gives it in the
// interface language. The process's language manager hands them to the
// framework whenever the language changes.
#include <vector>

struct FrameworkText
{
    const char* english;
    const char* key;
};

const std::vector<FrameworkText>& frameworkTexts();
