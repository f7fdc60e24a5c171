/*
 * Keeps the waits in three separate atomics seeded from DeviceWaits' defaults. Each field is read
 * and written whole, but a get that races a set may mix old and new fields.
 */
#include "device/DeviceWaits.h"
#include <atomic>

namespace
{
std::atomic<int> sendPeriodMs { DeviceWaits().sendPeriodMs };
std::atomic<int> replyPollMs { DeviceWaits().replyPollMs };
std::atomic<int> replyPolls { DeviceWaits().replyPolls };
} // namespace

DeviceWaits getDeviceWaits()
{
    return { sendPeriodMs.load(), replyPollMs.load(), replyPolls.load() };
}

void setDeviceWaits (const DeviceWaits& waits)
{
    sendPeriodMs = waits.sendPeriodMs;
    replyPollMs = waits.replyPollMs;
    replyPolls = waits.replyPolls;
}
