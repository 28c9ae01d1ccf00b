#pragma once
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <span>

namespace orvane::demo {

// The bitmap file the capture window builds around a decoded video frame: a 14-byte file header
// ("BM", size 0, pixel data at 14 + the block's header size) followed by the whole packed DIB
// block unchanged, so the rows are read in the vertical order the block states and the frame
// shows the right way up. Pure.
QByteArray BuildBitmapFile(std::span<const std::uint8_t> dib);

// Loads such a file. Throws orvane::Error("Bitmap image is not valid") when it cannot.
QImage LoadBitmapFile(const QByteArray& file);

} // namespace orvane::demo
