#pragma once
#include <cstdint>
#include <string>

#include "TandrilSource.h"
#include "orvane/ArchiveUrls.h"

// The client library's addresses of a source's frames and archive, for the record a window
// keeps. Each throws orvane::Error("Host field is empty") for a source without a host.
namespace orvanevideo {

using orvane::RangeInterval;

inline orvane::ServerEndpoint SourceEndpoint(const TTandrilSource& source)
{
    return {source.Host, source.Port};
}

inline std::string LiveFrameURL(const TTandrilSource& source)
{
    return orvane::LiveFrameURL(SourceEndpoint(source), source.Moniker);
}

inline std::string RangesURL(const TTandrilSource& source, std::int64_t begin, std::int64_t end,
                             RangeInterval interval)
{
    return orvane::RangesURL(SourceEndpoint(source), source.Moniker, begin, end, interval);
}

inline std::string ArchiveFrameURL(const TTandrilSource& source, std::int64_t begin)
{
    return orvane::ArchiveFrameURL(SourceEndpoint(source), source.Moniker, begin);
}

} // namespace orvanevideo
