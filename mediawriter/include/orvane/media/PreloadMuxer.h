#pragma once

namespace orvane::media {

// FFmpeg's muxing library is not linked into the programs that write recordings but loaded on
// demand, which spares every start the cost of binding libavformat and the ~130 libraries it
// brings. preloadMuxer() starts that load on a background thread and returns at once, so a
// program that calls it first thing has it done by the time its first picture arrives; a writer
// that needs it before then keeps the pictures given until it is done. Calling it again, or
// after the load, does nothing. Any thread. Throws nothing: a load that fails is reported by the
// writer that needs it, as a MediaWriterError naming the library and the loader's reason.
void preloadMuxer();

} // namespace orvane::media
