#pragma once
// The waits of the MIDI send worker and of the device protocol. The program
// always runs with the defaults; tests and benchmarks may shorten them to keep
// time-outs quick, never the program itself.
struct DeviceWaits
{
    int sendPeriodMs = 10; // the send worker's pause between passes over the queue
    int replyPollMs = 10;  // pause between two looks at the reply buffer
    int replyPolls = 100;  // looks before a reply wait gives up (about one second)
};

DeviceWaits getDeviceWaits();
void setDeviceWaits (const DeviceWaits& waits);
