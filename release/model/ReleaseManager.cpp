#include "release/model/ReleaseManager.h"

namespace
{
ReleaseManager* instance = nullptr;
}

ReleaseManager* ReleaseManager::getInstance()
{
    if (instance == nullptr)
        instance = new ReleaseManager();
    return instance;
}

bool ReleaseManager::exists() { return instance != nullptr; }

void ReleaseManager::deleteInstance()
{
    delete instance;
    instance = nullptr;
}
