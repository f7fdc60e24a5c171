#pragma once
// What a release job's worker, or the release data's owner, hands to the
// message thread: one message class per result and per target notification.
//
// Each message carries copies of its values (strings and lists by value,
// entries and packs as shared pointers to the model's own objects). The poster
// creates it with new and posts it to a receiver; the framework frees it after
// delivery, or undelivered when the receiver is gone.
#include "release/model/ExpansionSizes.h"
#include "release/model/InstrumentInfo.h"
#include "release/model/RefPackInfo.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using ReleaseTexts = std::vector<juce::String>;
using ReleaseEntries = std::vector<std::shared_ptr<RefFileInfoBase>>;
using ReleasePacks = std::vector<std::shared_ptr<RefPackInfo>>;
// The SoundFont import's failed names, then its save-failed names.
using ReleaseNameLists = std::vector<std::vector<juce::String>>;

// --- Job results ---------------------------------------------------------------------

struct AfterExportBinCallbackMessage : juce::Message
{
    AfterExportBinCallbackMessage (int r, bool m, ReleaseTexts lines) : result (r), measured (m), problemLines (std::move (lines)) {}
    int result;
    bool measured; // the packs were measured first (kind 0)
    ReleaseTexts problemLines;
};

struct AfterCalSizeCallbackMessage : juce::Message
{
    AfterCalSizeCallbackMessage (ExpansionSizes s, int64_t t, ReleaseTexts lines)
        : sizes (s), calcTime (t), problemLines (std::move (lines))
    {
    }
    ExpansionSizes sizes;
    int64_t calcTime; // milliseconds since 1970, when the job started
    ReleaseTexts problemLines;
};

struct AfterCalSizesCallbackMessage : juce::Message
{
    AfterCalSizesCallbackMessage (int tr, ExpansionSizes ts, int64_t t, int pr, ExpansionSizes ps, ReleaseTexts lines)
        : targetResult (tr), targetSizes (ts), calcTime (t), packsResult (pr), packsSizes (ps), problemLines (std::move (lines))
    {
    }
    int targetResult; // 0 measured, 1 the stored sizes still hold, -1 failed
    ExpansionSizes targetSizes;
    int64_t calcTime;
    int packsResult; // 0 measured, 2 no pack given, -1 failed or not tried
    ExpansionSizes packsSizes;
    ReleaseTexts problemLines;
};

struct AfterExportContentCallbackMessage : juce::Message
{
    explicit AfterExportContentCallbackMessage (int r) : result (r) {}
    int result; // 0 or -1
};

struct AfterExportPakCallbackMessage : juce::Message
{
    explicit AfterExportPakCallbackMessage (juce::String p) : path (std::move (p)) {}
    juce::String path; // empty when nothing was written
};

// The fields of a content import and of a paste.
struct ContentsAddedFields
{
    ReleaseEntries added;
    bool voiceListFull = false;
    bool kitListFull = false;
    bool alreadyPresent = false;
    bool saveFailed = false;
};

struct AfterImportContentsCallbackMessage : juce::Message, ContentsAddedFields
{
    explicit AfterImportContentsCallbackMessage (ContentsAddedFields f) : ContentsAddedFields (std::move (f)) {}
};

struct AfterImportPakCallbackMessage : juce::Message
{
    explicit AfterImportPakCallbackMessage (int r) : result (r) {}
    int result; // index of the new pack, or negative
};

struct AfterPasteContentsCallbackMessage : juce::Message, ContentsAddedFields
{
    explicit AfterPasteContentsCallbackMessage (ContentsAddedFields f) : ContentsAddedFields (std::move (f)) {}
};

struct AfterImportPaksCallbackMessage : juce::Message
{
    explicit AfterImportPaksCallbackMessage (ReleasePacks p) : added (std::move (p)) {}
    ReleasePacks added;
};

struct AfterDeleteContentsCallbackMessage : juce::Message
{
    AfterDeleteContentsCallbackMessage (ReleaseEntries e, bool f) : removed (std::move (e)), saveFailed (f) {}
    ReleaseEntries removed;
    bool saveFailed;
};

struct AfterDeletePaksCallbackMessage : juce::Message
{
    AfterDeletePaksCallbackMessage (ReleasePacks p, bool f) : removed (std::move (p)), saveFailed (f) {}
    ReleasePacks removed;
    bool saveFailed;
};

struct AfterImportSF2CallbackMessage : juce::Message
{
    AfterImportSF2CallbackMessage (ReleasePacks p, ReleaseNameLists n) : created (std::move (p)), names (std::move (n)) {}
    ReleasePacks created;
    ReleaseNameLists names;
};

struct AfterOpenTargetCallbackMessage : juce::Message
{
    AfterOpenTargetCallbackMessage (int r, ReleaseTexts lines) : result (r), problemLines (std::move (lines)) {}
    int result;
    ReleaseTexts problemLines;
};

struct AfterMergeMpksCallbackMessage : juce::Message
{
    AfterMergeMpksCallbackMessage (bool o, InstrumentInfo i, ReleaseTexts lines) : ok (o), info (i), problemLines (std::move (lines)) {}
    bool ok;
    InstrumentInfo info;
    ReleaseTexts problemLines;
};

// --- Target notifications --------------------------------------------------------------

struct TargetChangedCallbackMessage : juce::Message
{
};

struct TargetRecentListChangedCallbackMessage : juce::Message
{
};

struct TargetFileSavedCallbackMessage : juce::Message
{
    explicit TargetFileSavedCallbackMessage (juce::String p) : path (std::move (p)) {}
    juce::String path;
};

struct PackFileSavedCallbackMessage : juce::Message
{
    explicit PackFileSavedCallbackMessage (juce::String p) : path (std::move (p)) {}
    juce::String path;
};
