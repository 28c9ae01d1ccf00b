#pragma once
#include <QFuture>
#include <QImage>
#include <QString>

#include "MotionEvents.h"

namespace livevideo {

// What the viewer shows of one event: its frame whole, or, when the list dropped the frame to
// bound its memory (or the frame cannot be decoded), its thumbnail with a note saying so.
struct MotionEventPicture {
    QImage Image;
    QString Note; // empty when Image is the event's frame
};

// Decodes the event's stored JPEG on the global thread pool, so the UI thread never waits for
// a full-size decode; ready at once when there is nothing to decode. Never fails: a frame that
// does not decode gives the thumbnail and the decoder's message. Call from any thread; the
// result holds copies, so the list may drop the event meanwhile.
QFuture<MotionEventPicture> loadMotionEventPicture(const MotionEventEntry& entry);

} // namespace livevideo
