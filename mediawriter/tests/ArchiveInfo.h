#pragma once
#include "orvane/media/MediaWriter.h"

// What the writer's tests record: an archive range's pictures a frame period apart, from a source
// whose name needs more than ASCII.
inline orvane::media::RecordingInfo archiveInfo()
{
    orvane::media::RecordingInfo info;
    info.displayName = "Hall camera «2»";
    info.moniker = "{cam-2}";
    info.server = "127.0.0.1:3107";
    info.program = "orvane-export";
    info.programVersion = "1.0";
    info.timing = orvane::media::Timing::RangeBeginPlusPeriod;
    info.framePeriodMs = 40;
    return info;
}
