#pragma once
// The Release area's single state. (Least body until the release data lands.)

class ReleaseManager
{
public:
    static ReleaseManager* getInstance();
    static bool exists();
    static void deleteInstance();

    void loadRecentTargets() {}
    void loadTargetSizeCache() {}
    void loadPackSizeCache() {}
    void saveRecentTargets() {}
    void saveTargetSizeCache() {}
    void savePackSizeCache() {}

private:
    ReleaseManager() = default;
};
