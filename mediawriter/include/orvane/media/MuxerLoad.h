#pragma once

namespace orvane::media {

// FFmpeg's muxing library is not linked but loaded when a writer is first given a picture (see
// MediaWriter). While the C library's loader binds it (some tens of milliseconds, with the ~130
// libraries it brings), every thread start in the process waits for it. A program that starts
// threads of its own as recording begins (a wall starting its cells) loads it here first, at a
// moment where that pause goes unnoticed. Returns once the load has ended; a load that failed is
// reported by the writer that needs it, as a MediaWriterError naming the library and the reason.
// Any thread; throws nothing.
void loadMuxer() noexcept;

} // namespace orvane::media
