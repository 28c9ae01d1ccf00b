/*
 * Binds libavformat's functions at run time and hands them out as a table of pointers. The calls
 * that need the load go through started(), which launches it under a mutex the first time and
 * gives later callers the same shared future. They differ in what they do with that future: drop
 * it, poll it, wait for it or take its value. A failed load is stored in the future as well, so it
 * surfaces where the value is taken.
 */
#include "FfmpegFunctions.h"

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "orvane/files/SharedLibrary.h"
#include "orvane/media/MediaWriter.h"
#include "orvane/media/MuxerLoad.h"

namespace orvane::media {
namespace {

// The process's one load. It is never destroyed: the loading thread is detached (a program that
// ends early must not wait for it) and may still hold its promise at exit.
struct Load {
    std::mutex mutex;
    std::string library = ffmpegLibraryName();
    std::function<void()> beforeLoad;
    std::shared_future<FfmpegFunctions> functions; // valid once started
};

Load& theLoad()
{
    static Load* const load = new Load;
    return *load;
}

FfmpegFunctions resolve(const std::string& name)
{
    try {
        // Loaded for good: the functions are called until the process ends.
        const files::SharedLibrary library(name);
        FfmpegFunctions functions;
// The field's type gives the pointer type and its name the symbol looked up, so each field must be
// spelled exactly as the library exports it.
#define ORVANE_FFMPEG_FUNCTION(symbol) functions.symbol = library.function<decltype(functions.symbol)>(#symbol)
        ORVANE_FFMPEG_FUNCTION(avio_open);
        ORVANE_FFMPEG_FUNCTION(avio_closep);
        ORVANE_FFMPEG_FUNCTION(avio_flush);
        ORVANE_FFMPEG_FUNCTION(avio_size);
        ORVANE_FFMPEG_FUNCTION(avio_seek);
        ORVANE_FFMPEG_FUNCTION(avformat_alloc_output_context2);
        ORVANE_FFMPEG_FUNCTION(avformat_new_stream);
        ORVANE_FFMPEG_FUNCTION(avformat_write_header);
        ORVANE_FFMPEG_FUNCTION(avformat_free_context);
        ORVANE_FFMPEG_FUNCTION(av_write_frame);
        ORVANE_FFMPEG_FUNCTION(av_write_trailer);
        ORVANE_FFMPEG_FUNCTION(av_dict_set);
        ORVANE_FFMPEG_FUNCTION(av_dict_free);
        ORVANE_FFMPEG_FUNCTION(av_packet_alloc);
        ORVANE_FFMPEG_FUNCTION(av_packet_free);
        ORVANE_FFMPEG_FUNCTION(av_packet_rescale_ts);
        ORVANE_FFMPEG_FUNCTION(av_strerror);
#undef ORVANE_FFMPEG_FUNCTION
        return functions;
    } catch (const files::LibraryError& error) {
        // Only a LibraryError is reworded here; any other exception reaches the future as it was
        // thrown.
        throw MediaWriterError(std::string("FFmpeg's muxer is not available: ") + error.what());
    }
}

std::shared_future<FfmpegFunctions> started()
{
    Load& load = theLoad();
    const std::lock_guard lock(load.mutex);
    if (load.functions.valid())
        return load.functions;
    // Shared because std::thread takes a copy of run while the original stays for the fallback
    // below, and a promise cannot be copied.
    auto promise = std::make_shared<std::promise<FfmpegFunctions>>();
    load.functions = promise->get_future().share();
    // The name and the hook are copied in, so the loading thread reads nothing of Load without the
    // mutex.
    auto run = [promise, library = load.library, beforeLoad = load.beforeLoad] {
        if (beforeLoad)
            beforeLoad();
        try {
            promise->set_value(resolve(library));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        // The load now runs with the mutex still held: other callers of started() block until it
        // is over, and the future returned is ready.
        run();
    }
    return load.functions;
}

} // namespace

std::string ffmpegLibraryName()
{
    return "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
}

void startFfmpegLoad()
{
    started();
}

bool ffmpegLoadEnded()
{
    // Polling also starts a load that nobody has started yet.
    return started().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

FfmpegFunctions ffmpegFunctions()
{
    return started().get();
}

void restartFfmpegLoadForTesting(std::string library, std::function<void()> beforeLoad)
{
    Load& load = theLoad();
    const std::lock_guard lock(load.mutex);
    load.library = std::move(library);
    load.beforeLoad = std::move(beforeLoad);
    // An empty future is what makes started() begin anew; a load already running keeps its own
    // promise and its own copies.
    load.functions = {};
}

void loadMuxer() noexcept
{
    try {
        started().wait();
    } catch (...) {
        // Nothing to wait for: the writer that needs the library reports why it has none.
    }
}

} // namespace orvane::media
