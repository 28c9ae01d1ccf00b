#pragma once
#include <QImage>
#include <memory>
#include <string_view>

namespace orvanevideo {

// Decodes a whole JPEG picture into an RGB32 image, strictly: a missing or unreadable header,
// damaged entropy data or a truncated stream all throw orvane::Error with the decoder's message,
// so a damaged frame counts as a failed cycle rather than a half-grey picture. An empty body
// gives a null image (no picture, no failure). Any thread; the decoder is made per call.
QImage DecodeJpegFrame(std::string_view body);

// The same decoding for a stream of frames: keeps its decoder and recycles the picture buffer
// of the frame before last, so a steady stream allocates (and page-faults) nothing per frame.
// A returned picture is never written again while anyone else still holds it. One thread at
// a time.
//
// With an area given, the picture comes out at the smallest of the decoder's DCT scales
// (1/8 to 1) that still covers the area: every coefficient of the stream is read and checked as
// before, but a frame shown in a window smaller than the picture costs a fraction of the work.
class TJpegDecoder final {
public:
    TJpegDecoder();
    ~TJpegDecoder();
    TJpegDecoder(const TJpegDecoder&) = delete;
    TJpegDecoder& operator=(const TJpegDecoder&) = delete;

    QImage Decode(std::string_view body, QSize area = QSize());

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QImage m_current; // the picture returned last
    QImage m_spare;   // the one before: free for reuse once nobody else holds it
};

} // namespace orvanevideo
