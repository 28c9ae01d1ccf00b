#pragma once
#include <QImage>
#include <QSize>

#include <memory>
#include <string_view>

namespace orvane::jpeg {

// Decodes JPEG (JFIF) frames into 32-bit pictures (Qt's RGB32, which the backing stores take
// without conversion). Strict, as a failed frame must fail its cycle rather than show a half-grey
// picture: a missing or unreadable header, damaged entropy data and a stream cut short throw
// orvane::Error with the decoder's message. The one warning let through is stray bytes before a
// marker, which cameras commonly leave and which lose nothing of the picture. An empty body gives
// a null image.
//
// A decoder keeps its state and recycles the picture buffers of the frames before last, so a
// steady stream allocates nothing per frame; a returned picture is never written again while
// anyone else holds it. One thread at a time; any thread.
class FrameDecoder final {
public:
    // How a picture relates to the area it is decoded for (an empty area: full size always).
    enum class Fit {
        Cover, // the smallest of the decoder's fast DCT scales (1/8, 1/4, 1/2, 1) covering the area
        Exact, // the same, then scaled down to the area's size when it came out larger
        Within, // as Exact, for the largest picture of the frame's own shape inside the area
    };

    FrameDecoder();
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    QImage decode(std::string_view body, QSize area = QSize(), Fit fit = Fit::Cover);

    // Reads only the header: throws as decode() would for a body whose header is unreadable, at a
    // small part of a decode's cost. A body that passes can still fail in decode() (damaged data).
    void checkHeader(std::string_view body);

    // Full size, into a picture the caller keeps from frame to frame (reused when it has the
    // frame's size and nobody else holds it). On an error its pixels are undefined.
    void decodeInto(std::string_view body, QImage& into);

private:
    struct State;
    // Reads the header, settles the size (area becomes the size to fit to), and decodes into
    // target, which is replaced when it does not fit or is shared.
    void decodeTo(std::string_view body, QSize& area, bool keepAspect, QImage& target);
    QImage decodeCovering(std::string_view body, QSize area, bool keepAspect, QSize& fitTo);
    QImage fitExactly(const QImage& decoded, QSize area);

    std::unique_ptr<State> m_state;
    QImage m_current;      // the picture returned last
    QImage m_spare;        // the one before: free for reuse once nobody else holds it
    QImage m_fitCurrent;   // the same pair for pictures scaled to an exact area
    QImage m_fitSpare;
};

// A one-off full-size decode.
QImage decodeJpeg(std::string_view body);

} // namespace orvane::jpeg
