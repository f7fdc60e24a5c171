#pragma once
// Sound-bank source lists: a text file that names the instrument files of a
// bank, with their program numbers and banks, and the drum sets with their
// notes. Instrument files and their WAV samples come from the folder "source"
// beside the list; names that would leave that folder are refused.
//
//   {normal instrument}
//   Strings.r8i 48 0|0              ; name, program, bank MSB|LSB
//   {drumset instrument}
//   [drumset:Kit1][program:0][variation:127][startnote:35][endnote:37]
//   Kick.r8i                        ; one line per note
//   HatClosed.r8i 1                 ; with an exclusive group number
#include "voice/model/QRN_SoundBank_R8.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Fills the bank from the list. True when the whole list was read; false
// after the first failure, with the reason in the log (an empty or unreadable
// list fails without a message). What was added before a failure stays.
bool buildSoundBankFromSourceList (QRN_SoundBank_R8& bank, const juce::String& listPath,
                                   std::vector<std::string>& log);
// The same from the text of a list, with the instrument files in sourceFolder.
bool buildSoundBankFromSourceText (QRN_SoundBank_R8& bank, const std::vector<uint8_t>& text,
                                   const juce::File& sourceFolder, std::vector<std::string>& log);

// Checks one prepared line of an open block. Every error adds two log lines:
// "Warning: line N is invalid,the <kind> error    " and the line itself.
bool parseSourceListLine (int lineNumber, bool normalBlock, const std::string& line,
                          std::vector<std::string>& log);
