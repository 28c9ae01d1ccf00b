// Feeds arbitrary bytes to the HTTP response reader as a server would send them, in pieces whose
// size the first byte chooses, and reads answers one after another as on a kept connection.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ResponseReader.h"

namespace {

class FuzzSource final : public orvane::detail::ByteSource {
public:
    FuzzSource(const std::uint8_t* data, std::size_t size, std::size_t piece)
        : m_data(data), m_size(size), m_piece(piece) {}

    std::size_t readSome(char* out, std::size_t size) override {
        std::size_t n = m_size - m_position;
        if (n > size)
            n = size;
        if (n > m_piece)
            n = m_piece;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<char>(m_data[m_position + i]);
        m_position += n;
        return n;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_piece;
    std::size_t m_position = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64 * 97; // 1 byte up to a few kilobytes at a time
    FuzzSource source(data + 1, size - 1, piece);
    std::string pending;
    std::string body;
    orvane::detail::ResponseHead head;
    for (int answer = 0; answer < 8; ++answer) {
        try {
            orvane::detail::readResponse(source, pending, head, body);
        } catch (const orvane::Error&) {
            break;
        }
        if (head.PeerClosed)
            break;
    }
    return 0;
}
