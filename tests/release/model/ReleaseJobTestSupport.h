#pragma once
// What the release job tests share: a delegate that writes down every result
// it receives, the message loop drained up to a point, and a target on disk
// in the program's release manager.
#include "release/model/ReleaseJob.h"

#include "release/model/ExpansionFixtures.h"
#include "release/model/ReleaseTestSupport.h"
#include "support/MessagePump.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace jobtest
{
using expfx::Packs;

// Delivers everything posted so far (the loop is first in, first out).
inline void drainMessages()
{
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    ASSERT_TRUE (hvtest::pumpUntil ([reached] { return *reached; }, 20000));
}

inline std::string names (const ReleaseEntries& entries)
{
    std::string text;
    for (const auto& e : entries)
        text += (text.empty() ? "" : ",") + e->getName().toStdString();
    return text;
}

inline std::string names (const ReleasePacks& packs)
{
    std::string text;
    for (const auto& p : packs)
        text += (text.empty() ? "" : ",") + p->getName().toStdString();
    return text;
}

inline std::string names (const std::vector<juce::String>& list)
{
    std::string text;
    for (const auto& s : list)
        text += (text.empty() ? "" : ",") + s.toStdString();
    return text;
}

// Writes each result down as one line, and keeps the last values.
struct ResultLog : ReleaseWaitingWindowDelegate
{
    explicit ResultLog (std::vector<std::string>* shared = nullptr, std::string name = {})
        : log (shared != nullptr ? shared : &own), name (std::move (name))
    {
    }

    void afterExportBin (int result, bool measured, ReleaseTexts problemLines) override
    {
        lines = problemLines;
        add ("exportBin " + std::to_string (result) + (measured ? " measured" : " built"));
    }
    void afterCalSize (ExpansionSizes s, int64_t t, ReleaseTexts problemLines) override
    {
        sizes = s;
        calcTime = t;
        lines = problemLines;
        add ("calSize");
    }
    void afterCalSizes (int tr, ExpansionSizes ts, int64_t t, int pr, ExpansionSizes ps, ReleaseTexts problemLines) override
    {
        targetSizes = ts;
        sizes = ps;
        calcTime = t;
        lines = problemLines;
        add ("calSizes " + std::to_string (tr) + " " + std::to_string (pr));
    }
    void afterExportContent (int result) override { add ("exportContent " + std::to_string (result)); }
    void afterExportPak (juce::String path) override { add ("exportPak " + path.toStdString()); }
    void afterImportContents (ReleaseEntries added, bool v, bool k, bool a, bool s) override
    {
        entries = added;
        add ("importContents " + flags (v, k, a, s));
    }
    void afterImportPak (int result) override { add ("importPak " + std::to_string (result)); }
    void afterPasteContents (ReleaseEntries added, bool v, bool k, bool a, bool s) override
    {
        entries = added;
        add ("pasteContents " + flags (v, k, a, s));
    }
    void afterImportPaks (ReleasePacks added) override
    {
        packs = added;
        add ("importPaks " + names (added));
    }
    void afterDeleteContents (ReleaseEntries removed, bool saveFailed) override
    {
        entries = removed;
        add ("deleteContents " + names (removed) + (saveFailed ? " saveFailed" : ""));
    }
    void afterDeletePaks (ReleasePacks removed, bool saveFailed) override
    {
        packs = removed;
        add ("deletePaks " + names (removed) + (saveFailed ? " saveFailed" : ""));
    }
    void afterImportSF2 (ReleasePacks created, ReleaseNameLists n) override
    {
        packs = created;
        nameLists = n;
        add ("importSF2 " + names (created));
    }
    void afterOpenTarget (int result, ReleaseTexts problemLines) override
    {
        lines = problemLines;
        add ("openTarget " + std::to_string (result));
    }
    void afterMergeMpks (bool ok, InstrumentInfo i, ReleaseTexts problemLines) override
    {
        info = i;
        lines = problemLines;
        add (std::string ("mergeMpks ") + (ok ? "ok" : "failed"));
    }

    static std::string flags (bool v, bool k, bool a, bool s)
    {
        return std::string (v ? "V" : "-") + (k ? "K" : "-") + (a ? "A" : "-") + (s ? "S" : "-");
    }
    void add (const std::string& line) { log->push_back (name.empty() ? line : name + ": " + line); }

    std::vector<std::string> own;
    std::vector<std::string>* log;
    std::string name;

    ReleaseTexts lines;
    ExpansionSizes sizes, targetSizes;
    int64_t calcTime = 0;
    ReleaseEntries entries;
    ReleasePacks packs;
    ReleaseNameLists nameLists;
    InstrumentInfo info;
};

// Work folders of this test process alone (the program's are shared by
// every process on the machine).
inline const hvtest::TempDir& workArea()
{
    static hvtest::TempDir area;
    return area;
}

// The job run on this thread with the log as its delegate; every result delivered.
inline std::vector<std::string> runJob (ReleaseJob& job, ResultLog& log)
{
    job.setWorkFolders (workArea().child ("EXPFILE").getFullPathName(), workArea().child ("MPKMERGE").getFullPathName());
    job.addDelegate (&log);
    job.runSynchronously();
    drainMessages();
    return *log.log;
}

// A target file in the folder, current in the program's release manager.
inline ReleaseTarget& openNewTarget (const hvtest::TempDir& dir, const juce::String& name = "Show.HVTarget")
{
    const auto path = dir.child (name).getFullPathName();
    EXPECT_EQ (ReleaseManager::getInstance()->createTarget (path, true), 0);
    return *ReleaseManager::getInstance()->getCurrentTarget();
}

// A new pack file of the target, in the folder.
inline std::shared_ptr<RefPackInfo> addPack (ReleaseTarget& target, const hvtest::TempDir& dir, const juce::String& name)
{
    const int index = target.addNewPack (name, dir.child (name + ".HVPack").getFullPathName(), true);
    EXPECT_GE (index, 0) << name;
    return index >= 0 ? target.getPacks()[(size_t) index] : nullptr;
}
} // namespace jobtest
