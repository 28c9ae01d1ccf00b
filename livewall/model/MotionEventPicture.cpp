/*
 * Returns a future that is filled either on the spot with the thumbnail or by a pool task with the
 * decoded frame; both ways add one result and finish the promise.
 */
#include "MotionEventPicture.h"

#include <QPromise>

#include <exception>
#include <memory>
#include <utility>

#include "orvane/jpeg/FrameDecoder.h"
#include "orvane/qt/PoolTask.h"

namespace livevideo {

QFuture<MotionEventPicture> loadMotionEventPicture(const MotionEventEntry& entry)
{
    // Shared: the pool takes a copyable task, and a promise moves only.
    auto promise = std::make_shared<QPromise<MotionEventPicture>>();
    QFuture<MotionEventPicture> future = promise->future();
    promise->start();
    if (!entry.Frame) {
        promise->addResult(MotionEventPicture{
            entry.Thumbnail,
            QStringLiteral("The frame was dropped to keep the events list's memory bounded: this is its thumbnail, "
                           "enlarged.")});
        promise->finish();
        return future;
    }
    // The captured shared pointer keeps the JPEG bytes alive even if the list resets its own Frame
    // before the task runs.
    orvane::qt::startOnThreadPool([promise, frame = entry.Frame, thumbnail = entry.Thumbnail] {
        MotionEventPicture picture;
        try {
            picture.Image = orvane::jpeg::decodeJpeg(*frame);
        } catch (const std::exception& e) {
            // Caught here so that the promise still gets its result and finishes below.
            picture = {thumbnail, QStringLiteral("The frame could not be decoded (%1): this is its thumbnail, enlarged.")
                                      .arg(QString::fromUtf8(e.what()))};
        }
        promise->addResult(std::move(picture));
        promise->finish();
    });
    return future;
}

} // namespace livevideo
