#pragma once

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include "FfmpegLoad.h"

namespace orvane::media {

// The FFmpeg functions the Matroska muxer calls, typed from FFmpeg's own headers and found in the
// libavformat of the major version those headers describe (its dependencies libavcodec and
// libavutil answer for their own functions). The structures the headers declare are used as
// they are: their layout is fixed within a major version.
struct FfmpegFunctions {
    decltype(&::avio_open) avio_open = nullptr;
    decltype(&::avio_closep) avio_closep = nullptr;
    decltype(&::avio_flush) avio_flush = nullptr;
    decltype(&::avio_size) avio_size = nullptr;
    decltype(&::avio_seek) avio_seek = nullptr; // avio_tell is an inline call of it
    decltype(&::avformat_alloc_output_context2) avformat_alloc_output_context2 = nullptr;
    decltype(&::avformat_new_stream) avformat_new_stream = nullptr;
    decltype(&::avformat_write_header) avformat_write_header = nullptr;
    decltype(&::avformat_free_context) avformat_free_context = nullptr;
    decltype(&::av_write_frame) av_write_frame = nullptr;
    decltype(&::av_write_trailer) av_write_trailer = nullptr;
    decltype(&::av_dict_set) av_dict_set = nullptr;
    decltype(&::av_dict_free) av_dict_free = nullptr;
    decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
    decltype(&::av_packet_free) av_packet_free = nullptr;
    decltype(&::av_packet_rescale_ts) av_packet_rescale_ts = nullptr;
    decltype(&::av_strerror) av_strerror = nullptr;
};

// The functions, starting the load when nobody did and waiting for it. Throws MediaWriterError
// naming the library and the loader's reason when it failed, at every call.
FfmpegFunctions ffmpegFunctions();

} // namespace orvane::media
