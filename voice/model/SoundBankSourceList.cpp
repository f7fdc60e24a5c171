/*
 * Builds a sound bank from a source list line by line. Each line is trimmed and loses its ";"
 * comment. A builder that tracks the open "{...}" block then checks the line with
 * parseSourceListLine and acts on it. Normal-block lines add one instrument file to a program and
 * bank. Drum-block lines gather into a pending drum set, which is committed at the next drum
 * header or at the end. The first failure ends the build.
 */
#include "voice/model/SoundBankSourceList.h"

#include "shared/FileUtils.h"
#include "shared/TextUtils.h"
#include "voice/model/ContainedPath.h"

#include <map>
#include <optional>

namespace
{
bool startsWith (const std::string& text, const char* prefix)
{
    // rfind starting at position 0 can only match there, so this tests the prefix without
    // searching the rest.
    return text.rfind (prefix, 0) == 0;
}

bool contains (const std::string& text, const char* part)
{
    return text.find (part) != std::string::npos;
}

bool isEnclosed (const std::string& text, char first, char last)
{
    return !text.empty() && text.front() == first && text.back() == last;
}

std::string trimmed (std::string text)
{
    trimString (text);
    return text;
}

// Decimal as atoi reads it: leading blanks, a sign, digits up to the first
// other character; text that is no number counts as 0. Clamped far outside 0..127.
long sourceNumber (const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min (value * 10 + (text[i] - '0'), 1000000L);
    return negative ? -value : value;
}

bool outOfRange (const std::string& text)
{
    const long n = sourceNumber (text);
    // Text without a number reads as 0 and so passes, and "12abc" passes as 12: only the leading
    // number is judged.
    return n < 0 || n > 127;
}

// Surrounding blanks and the comment from the first ";" removed; tabs become blanks.
std::string prepareLine (std::string line)
{
    trimString (line);
    const auto comment = line.find (';');
    if (comment != std::string::npos)
        line.erase (comment);
    // Trimmed again because the blanks in front of a removed comment would otherwise stay at the
    // end.
    trimString (line);
    for (auto& c : line)
        if (c == '\t')
            c = ' ';
    return line;
}

// The five values of a drum-set header, each from after the next ":" up to the following "]".
std::vector<std::string> drumHeaderValues (const std::string& line)
{
    std::vector<std::string> values;
    size_t pos = 0;
    // Always five entries, so callers index values[0] to values[4] freely. A missing ":" gives an
    // empty value, and after a value with no closing "]" every later value is empty. For
    // "[drumset:Kit1][program:0]" the first two values are "Kit1" and "0".
    for (int i = 0; i < 5; ++i)
    {
        const auto colon = line.find (':', pos);
        if (colon == std::string::npos)
        {
            values.emplace_back();
            continue;
        }
        const auto close = line.find (']', colon + 1);
        values.push_back (
            line.substr (colon + 1, close == std::string::npos ? std::string::npos : close - colon - 1));
        pos = close == std::string::npos ? line.size() : close + 1;
    }
    return values;
}

// The first word (up to the first blank) and the rest after that blank,
// trimmed; without a blank the rest is the whole line.
std::pair<std::string, std::string> splitFirstWord (const std::string& line)
{
    const auto blank = line.find (' ');
    if (blank == std::string::npos)
        return {line, line};
    return {line.substr (0, blank), trimmed (line.substr (blank + 1))};
}

// A drum set whose header has been read: its notes in line order, one per key counting up from
// startNote, and its exclusive groups keyed by the number written after a file name, each listing
// its keys.
struct PendingDrumset
{
    std::string name;
    int program = 0;
    int bankNumber = 0;
    int startNote = 0;
    int endNote = 0;
    std::vector<std::shared_ptr<QRN_Parameter_R8>> notes;
    std::map<long, std::vector<uint8_t>> groups;
};

class SourceListBuilder
{
public:
    SourceListBuilder (QRN_SoundBank_R8& b, const juce::File& folder, std::vector<std::string>& l)
        : bank (b), sourceFolder (folder), log (l)
    {
    }

    bool addLine (int lineNumber, const std::string& line)
    {
        // Lines are checked only while a block is open, so the first block header and any line
        // before it are never checked; a failed check ends the build.
        if (block != Block::none && !parseSourceListLine (lineNumber, block == Block::normal, line, log))
            return false;

        if (isEnclosed (line, '{', '}'))
        {
            // A header naming neither kind sets no block; inside an open block the check above has
            // already refused it.
            block = contains (line, "normal instrument")    ? Block::normal
                    : contains (line, "drumset instrument") ? Block::drum
                                                            : Block::none;
            return true;
        }
        if (block == Block::none || startsWith (line, "<") || startsWith (line, "File"))
            return true;
        if (block == Block::normal)
            return addInstrument (line);
        if (isEnclosed (line, '[', ']'))
            return startDrumset (line);
        return addDrumNote (line);
    }

    bool finish() { return !pending || endDrumset(); }

private:
    enum class Block
    {
        none,
        normal,
        drum
    };

    // The instrument file name (up to and including the last ".r8i") and the text after it.
    bool splitInstrumentLine (const std::string& line, std::string& name, std::string& rest)
    {
        // The last ".r8i" ends the name, so the name may hold blanks: in "My Kit.r8i 48 0|0" the
        // name is "My Kit.r8i" and the rest "48 0|0".
        const auto at = line.rfind (".r8i");
        if (at == std::string::npos)
        {
            log.push_back ("ERROR!line: [" + line + "] should add .r8i!");
            return false;
        }
        name = trimmed (line.substr (0, at + 4));
        rest = trimmed (line.substr (at + 4));
        return true;
    }

    std::shared_ptr<QRN_Parameter_R8> obtainBlock (const std::string& name)
    {
        // Names match exactly, so each distinct spelling is loaded and appended to the bank's
        // blocks once; later lines share that block.
        const auto known = loaded.find (name);
        if (known != loaded.end())
            return known->second;
        const auto file = containedChildFile (sourceFolder, name);
        if (!file)
        {
            log.push_back ("Instrument File Path Error: " + name);
            return nullptr;
        }
        auto parameters = bank.loadInstrumentFile (*file, sourceFolder, log);
        if (parameters == nullptr)
            return nullptr;
        bank.getParameterBlocks().push_back (parameters);
        loaded[name] = parameters;
        return parameters;
    }

    bool addInstrument (const std::string& line)
    {
        std::string name, rest;
        if (!splitInstrumentLine (line, name, rest))
            return false;
        // For "48 0|0" the program is "48" and the bank part "0|0"; a rest with no blank leaves
        // the bank part empty and fails at the "|" test.
        const auto blank = rest.find (' ');
        const std::string program = rest.substr (0, blank);
        const std::string bankPart =
            blank == std::string::npos ? std::string() : trimmed (rest.substr (blank + 1));
        const auto bar = bankPart.find ('|');
        if (bar == std::string::npos)
        {
            log.push_back ("Can't find | in variation");
            return false;
        }
        auto parameters = obtainBlock (name);
        if (parameters == nullptr)
            return false;
        // With "48 121|1" the program is 48 and the bank 121 * 128 + 1 = 15489; the program is
        // masked to its low byte.
        const long msb = sourceNumber (bankPart.substr (0, bar));
        const long lsb = sourceNumber (bankPart.substr (bar + 1));
        return bank.addInstrumentToProgram (static_cast<int> (sourceNumber (program) & 0xFF),
                                            static_cast<int> (msb * 128 + lsb), parameters, false);
    }

    bool startDrumset (const std::string& line)
    {
        if (pending && !endDrumset())
            return false;
        const auto values = drumHeaderValues (line);
        pending = PendingDrumset{};
        pending->name = values[0];
        pending->program = static_cast<int> (sourceNumber (values[1]));
        // The variation is the bank's high part: variation 127 gives bank number 16256.
        pending->bankNumber = static_cast<int> (sourceNumber (values[2]) * 128);
        pending->startNote = static_cast<int> (sourceNumber (values[3]));
        pending->endNote = static_cast<int> (sourceNumber (values[4]));
        return true;
    }

    bool addDrumNote (const std::string& line)
    {
        if (!pending)
        {
            log.push_back ("The r8is in a drumset shouldn't appear before the drumset!");
            return false;
        }
        std::string name, rest;
        if (!splitInstrumentLine (line, name, rest))
            return false;
        auto parameters = obtainBlock (name);
        if (parameters == nullptr)
            return false;
        // A note's key is its position: with startnote 35 the third note line is key 37, and a
        // rest of "1" puts that key in group 1.
        if (!rest.empty())
            pending->groups[sourceNumber (rest)].push_back (
                static_cast<uint8_t> (pending->startNote + int (pending->notes.size())));
        pending->notes.push_back (std::move (parameters));
        return true;
    }

    bool endDrumset()
    {
        // Taken out and cleared first, so the set is gone whether or not the bank accepts it.
        PendingDrumset set = std::move (*pending);
        pending.reset();
        std::vector<std::vector<uint8_t>> groups;
        for (auto& [number, notes] : set.groups)
            groups.push_back (std::move (notes));
        // Startnote 35 and endnote 37 need exactly three note lines; a wrong count and a refused
        // set log the same message.
        if (long (set.notes.size()) != long (set.endNote) - set.startNote + 1 ||
            !bank.addDrumset (set.program, set.bankNumber, groups, set.notes, set.startNote, set.endNote,
                              false))
        {
            log.push_back ("Drumset [" + set.name + "] r8i files count error!");
            return false;
        }
        return true;
    }

    QRN_SoundBank_R8& bank;
    juce::File sourceFolder;
    std::vector<std::string>& log;
    Block block = Block::none;
    std::optional<PendingDrumset> pending;
    std::map<std::string, std::shared_ptr<QRN_Parameter_R8>> loaded;
};
} // namespace

// Each failed test adds its own two log lines, so one line may log several errors; the result is
// false if any test failed.
bool parseSourceListLine (int lineNumber, bool normalBlock, const std::string& line,
                          std::vector<std::string>& log)
{
    bool ok = true;
    const auto error = [&] (const char* kind)
    {
        log.push_back ("Warning: line " + std::to_string (lineNumber) + " is invalid,the " + kind +
                       " error    ");
        log.push_back (line);
        ok = false;
    };

    if (isEnclosed (line, '{', '}'))
    {
        if (!contains (line, "normal instrument") && !contains (line, "drumset instrument"))
            error ("format");
        return ok;
    }

    if (startsWith (line, "<"))
    {
        const auto close = line.find ('>');
        // Without a ">" the whole line counts as the tag, and the path is reported missing too.
        if (!contains (line.substr (0, close), "path"))
            error ("format");
        if (close == std::string::npos || trimmed (line.substr (close + 1)).empty())
            error ("path");
        return ok;
    }

    if (isEnclosed (line, '[', ']'))
    {
        if (normalBlock)
        {
            error ("position");
            return ok;
        }
        // The five key words may appear anywhere and in any order; only their presence is tested.
        if (!contains (line, "drumset") || !contains (line, "program") || !contains (line, "variation") ||
            !contains (line, "startnote") || !contains (line, "endnote"))
            error ("format");
        const auto values = drumHeaderValues (line);
        if (values[0].empty())
            error ("format");
        // Program, variation, startnote and endnote must each read as 0..127.
        for (size_t i = 1; i < values.size(); ++i)
            if (outOfRange (values[i]))
                error ("range");
        return ok;
    }

    const auto [first, rest] = splitFirstWord (line);
    if (!contains (first, "r8i"))
        return ok; // the builder rejects what is no instrument

    if (normalBlock)
    {
        const auto blank = rest.find (' ');
        const std::string program = rest.substr (0, blank);
        const std::string bankPart =
            blank == std::string::npos ? std::string() : trimmed (rest.substr (blank + 1));
        const auto bar = bankPart.find ('|');
        bool range = outOfRange (program);
        if (bar != std::string::npos)
            range = range || outOfRange (bankPart.substr (0, bar)) || outOfRange (bankPart.substr (bar + 1));
        if (range)
            error ("range");
        if (bar == std::string::npos)
            error ("format");
    }
    else if (!contains (rest, ".r8i"))
    {
        if (contains (rest, " "))
            error ("format");
        else if (outOfRange (rest))
            error ("range");
    }
    return ok;
}

bool buildSoundBankFromSourceText (QRN_SoundBank_R8& bank, const std::vector<uint8_t>& text,
                                   const juce::File& sourceFolder, std::vector<std::string>& log)
{
    try
    {
        const auto lines = splitTextLines (reinterpret_cast<const char*> (text.data()), text.size());
        if (lines.empty())
            return false;

        SourceListBuilder builder (bank, sourceFolder, log);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const std::string line = prepareLine (lines[i]);
            // Line numbers count the raw lines from 1, so skipped blank and comment-only lines
            // keep the numbering.
            if (!line.empty() && !builder.addLine (static_cast<int> (i + 1), line))
                return false;
        }
        return builder.finish();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool buildSoundBankFromSourceList (QRN_SoundBank_R8& bank, const juce::String& listPath,
                                   std::vector<std::string>& log)
{
    std::vector<uint8_t> bytes;
    juce::File sourceFolder;
    try
    {
        bytes = readFileBytes (listPath);
        // The instrument folder is "source" beside the list file; a read failure returns false
        // before anything is logged.
        sourceFolder = fileForPath (listPath).getParentDirectory().getChildFile ("source");
    }
    catch (const std::exception&)
    {
        return false;
    }
    return buildSoundBankFromSourceText (bank, bytes, sourceFolder, log);
}
