#include "orvane/jpeg/FrameDecoder.h"

#include <QPainter>
#include <QSysInfo>

// libjpeg is C and reports errors by longjmp: the functions that call setjmp below hold nothing
// with a destructor, and C++ objects are made only between those calls.
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <string>

#include "orvane/Error.h"

namespace orvane::jpeg {

namespace {

// RGB32 is 0xffRRGGBB in native order; the decoder's alpha variant writes the 0xff itself.
constexpr J_COLOR_SPACE kColorSpace = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void emitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    // Stray bytes before a marker are skipped by the decoder with nothing of the picture lost.
    // Every other warning (a stream cut short, a damaged segment) means a damaged picture.
    if (info->err->msg_code == JWRN_EXTRANEOUS_DATA) {
        ++info->err->num_warnings;
        return;
    }
    errorExit(info);
}

[[noreturn]] void fail(const char* message)
{
    throw Error(std::string("JPEG error: ") + message);
}

QImage newPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        fail("picture too large");
    return image;
}

} // namespace

struct FrameDecoder::State {
    jpeg_decompress_struct info{};
    ErrorManager errors{};

    State()
    {
        info.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = errorExit;
        errors.pub.emit_message = emitMessage;
        if (setjmp(errors.jump))
            fail(errors.message);
        jpeg_create_decompress(&info);
    }
    ~State() { jpeg_destroy_decompress(&info); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Reads the header and settles the output size: the smallest of the scales 1/8, 1/4 and 1/2
    // whose picture covers the area in both directions, or full size. The other eighths are left
    // out: their inverse DCTs have no SIMD form, so 3/8 decodes more slowly than 1/2, and 5/8 to
    // 7/8 about twice as slowly as the full picture. With keepAspect the area first shrinks to the
    // frame's own shape. Null on success, else the decoder's message.
    const char* readHeader(const unsigned char* data, unsigned long size, QSize& area, bool keepAspect)
    {
        if (setjmp(errors.jump)) {
            jpeg_abort_decompress(&info);
            return errors.message;
        }
        jpeg_mem_src(&info, data, size);
        jpeg_read_header(&info, TRUE);
        info.out_color_space = kColorSpace;
        info.scale_num = 8;
        info.scale_denom = 8;
        if (keepAspect && !area.isEmpty())
            area = QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height))
                       .scaled(area, Qt::KeepAspectRatio);
        const int areaWidth = area.width();
        const int areaHeight = area.height();
        if (areaWidth > 0 && areaHeight > 0) {
            for (unsigned num = 1; num < 8; num *= 2) {
                info.scale_num = num;
                jpeg_calc_output_dimensions(&info);
                if (static_cast<int>(info.output_width) >= areaWidth &&
                    static_cast<int>(info.output_height) >= areaHeight)
                    break;
                info.scale_num = 8;
            }
        }
        jpeg_calc_output_dimensions(&info);
        return nullptr;
    }

    // Decodes the rows into `bits`, which has room for the output size. Null on success.
    const char* decompress(unsigned char* bits, std::size_t stride)
    {
        if (setjmp(errors.jump)) {
            jpeg_abort_decompress(&info);
            return errors.message;
        }
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[8];
            const JDIMENSION first = info.output_scanline;
            JDIMENSION count = 0;
            for (; count < 8 && first + count < info.output_height; ++count)
                rows[count] = bits + (first + count) * stride;
            jpeg_read_scanlines(&info, rows, count);
        }
        jpeg_finish_decompress(&info);
        return nullptr;
    }
};

FrameDecoder::FrameDecoder() : m_state(std::make_unique<State>()) {}

FrameDecoder::~FrameDecoder() = default;

QImage FrameDecoder::decode(std::string_view body, QSize area, Fit fit)
{
    if (body.empty())
        return {};
    QSize fitTo = area;
    QImage decoded = decodeCovering(body, area, fit == Fit::Within, fitTo);
    if (fit != Fit::Cover && !fitTo.isEmpty() && decoded.size() != fitTo && decoded.width() >= fitTo.width() &&
        decoded.height() >= fitTo.height())
        return fitExactly(decoded, fitTo);
    return decoded;
}

void FrameDecoder::checkHeader(std::string_view body)
{
    State& state = *m_state;
    QSize fullSize;
    if (const char* error = state.readHeader(reinterpret_cast<const unsigned char*>(body.data()),
                                             static_cast<unsigned long>(body.size()), fullSize, false))
        fail(error);
    jpeg_abort_decompress(&state.info);
}

void FrameDecoder::decodeTo(std::string_view body, QSize& area, bool keepAspect, QImage& target)
{
    State& state = *m_state;
    if (const char* error = state.readHeader(reinterpret_cast<const unsigned char*>(body.data()),
                                             static_cast<unsigned long>(body.size()), area, keepAspect))
        fail(error);
    const QSize size(static_cast<int>(state.info.output_width), static_cast<int>(state.info.output_height));
    // A picture is written only when its holder here has the one reference, so no picture that
    // is still on show changes under anyone else.
    if (target.size() != size || target.format() != QImage::Format_RGB32 || !target.isDetached()) {
        try {
            target = newPicture(size);
        } catch (...) {
            jpeg_abort_decompress(&state.info);
            throw;
        }
    }
    if (const char* error = state.decompress(target.bits(), static_cast<std::size_t>(target.bytesPerLine())))
        fail(error);
}

QImage FrameDecoder::decodeCovering(std::string_view body, QSize area, bool keepAspect, QSize& fitTo)
{
    fitTo = area;
    QImage target = std::move(m_spare);
    try {
        decodeTo(body, fitTo, keepAspect, target);
    } catch (...) {
        m_spare = std::move(target);
        throw;
    }
    m_spare = std::move(m_current);
    m_current = target;
    return target;
}

QImage FrameDecoder::fitExactly(const QImage& decoded, QSize area)
{
    QImage target = std::move(m_fitSpare);
    if (target.size() != area || !target.isDetached())
        target = newPicture(area);
    {
        QPainter painter(&target);
        // Nearest pixels, as the windows have always stretched their pictures: after the DCT scale
        // the factor left is below two, and a smoothing filter would cost about what the smaller
        // scale saved in decoding.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(QPoint(0, 0), area), decoded);
    }
    m_fitSpare = std::move(m_fitCurrent);
    m_fitCurrent = target;
    return target;
}

void FrameDecoder::decodeInto(std::string_view body, QImage& into)
{
    QSize fullSize;
    decodeTo(body, fullSize, false, into);
}

QImage decodeJpeg(std::string_view body)
{
    FrameDecoder decoder;
    return decoder.decode(body);
}

} // namespace orvane::jpeg
