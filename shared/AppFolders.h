#pragma once
// Program-wide folder, file-name and extension constants. Built once, on
// first use, from the user's special folders; read-only afterwards.
#include <juce_core/juce_core.h>

struct AppFolders
{
    juce::String ApplicationFolder;   // user application data + "Halvane"
    juce::String RecentTargetsFile;   // "LastTgts"
    juce::String TargetSizeCacheFile; // "sizeTgts"
    juce::String PackSizeCacheFile;   // "sizePacks"
    juce::String DefaultPathsFile;    // "defaultPaths"
    juce::String LanguageFile;        // "language"
    juce::String DevicesFolder;       // "DEVICES"
    juce::String TempPacksFolder;     // temp + "Halvane" + "TEMPPACKS"
    juce::String TempMergeFolder;     // temp + "Halvane" + "TEMPMPKMERGE"
    juce::String TempExportFolder;    // temp + "Halvane" + "TEMPEXPFILE"
    // The merge window's result until it is saved: beside the work folders, in
    // neither, so a leftover of one job never breaks the other.
    juce::String TempMergeResultFile; // temp + "Halvane" + "TEMPMERGED.mpk"
    juce::String DocumentsFolder;     // the user's documents folder

    static const AppFolders& get();

    // Builds the set from explicit roots; get() uses the user's special folders.
    static AppFolders build (const juce::File& userApplicationData, const juce::File& systemTemp,
                             const juce::File& userDocuments);
};

// Names used inside release work areas and pack files.
inline constexpr const char* WorkVoiceFolderName = "Voc";
inline constexpr const char* WorkTableName = "Tab";
inline constexpr const char* WorkNameTableName = "Name";
inline constexpr const char* VoiceGroupName = "Voi";
inline constexpr const char* KitGroupName = "Kit";

// File kinds are decided by extension everywhere; comparisons are exact.
struct ContentFileExtensions
{
    static constexpr const char* Voi = ".voi";
    static constexpr const char* Vpi = ".vpi";
    static constexpr const char* Kit = ".kit";
    static constexpr const char* Kpt = ".kpt";
    static constexpr const char* Sty = ".sty";
    static constexpr const char* Mpd = ".mpd";
    static constexpr const char* Arp = ".arp";
    static constexpr const char* Mif = ".mif";
    static constexpr const char* Mpk = ".mpk";
    static constexpr const char* Dpk = ".dpk";
    static constexpr const char* Bin = ".bin";
    static constexpr const char* Sf2 = ".sf2";
    static constexpr const char* HVTarget = ".HVTarget";
    static constexpr const char* HVPack = ".HVPack";
};

// The family every interface font asks for.
inline constexpr const char* AppFontName = "Microsoft YaHei";
