/*
 * Renders the pictures and keeps the latest live JPEG of each object in a Slot. liveJpeg answers
 * from the slot and, when the frame is stale, queues the slot's index; renderLoop takes the index
 * on its own thread, draws the current tick and stores the result. A first live frame and the
 * compressed frame are made on the calling thread, and archive frames are drawn anew at each call.
 * Slots are matched to objects by position, so the Site must outlive the store and its object list
 * must not change.
 */
#include "FrameStore.h"

#include <algorithm>
#include <exception>

#include "CompressedFrame.h"
#include "JpegEncoder.h"
#include "MotionScene.h"
#include "Ranges.h"

namespace orvane::sim {

// The three mutexes keep slow work apart from quick lookups: mutex is held for short copies, the
// other two for a whole render or encode. Where locks nest, firstRenderMutex comes before mutex,
// and mutex before m_queueMutex.
struct FrameStore::Slot {
    std::mutex mutex; // guards the four fields below
    std::shared_ptr<const std::string> live;
    std::uint64_t liveTick = 0;
    bool hasLive = false;
    // Keeps a slot from being queued twice: liveJpeg sets it and renderLoop clears it after the
    // attempt.
    bool renderQueued = false;
    std::mutex firstRenderMutex;
    std::mutex compressedMutex;
    std::shared_ptr<const std::string> compressed;
};

// All slots exist before the thread starts. The vector is not resized afterwards, which is why it
// is read without a lock.
FrameStore::FrameStore(const Site& site) : m_site(site), m_start(std::chrono::steady_clock::now()) {
    for (std::size_t i = 0; i < site.objects().size(); ++i)
        m_slots.push_back(std::make_unique<Slot>());
    m_renderer = std::thread([this] { renderLoop(); });
}

// The flag is set under the queue mutex so that the renderer cannot miss it between testing its
// condition and going to sleep. A frame in progress is finished before join returns.
FrameStore::~FrameStore() {
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueReady.notify_all();
    m_renderer.join();
}

void FrameStore::renderLoop() {
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(m_queueMutex);
            m_queueReady.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping wins over waiting work, so indices still queued are dropped.
            if (m_stopping)
                return;
            index = m_queue.front();
            m_queue.pop_front();
        }
        Slot& slot = *m_slots[index];
        // The tick is read after the wait in the queue, so a delayed job draws the present frame
        // and not the one that was asked for.
        const std::uint64_t tick = currentTick();
        std::shared_ptr<const std::string> jpeg;
        // No lock is held while drawing, so requests go on getting the old frame meanwhile.
        try {
            jpeg = renderLive(m_site.objects()[index], tick);
        } catch (const std::exception&) {
            // Keep serving the previous frame; the next stale request queues another try.
        }
        std::lock_guard lock(slot.mutex);
        if (jpeg) {
            slot.live = std::move(jpeg);
            slot.liveTick = tick;
        }
        // Cleared after a failure too; otherwise this camera would never be queued again.
        slot.renderQueued = false;
    }
}

std::uint64_t FrameStore::currentTick() const {
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / kTickMs);
}

// At 640x480 and frame 10 the zones are 128x120 at (60, 160) and 68x64 at (472, 30).
std::vector<Zone> motionZones(int width, int height, std::uint64_t n) {
    const int zw = std::max(width / 5, 8), zh = std::max(height / 4, 8);
    // A span of at least 1 keeps the period in bounce from being zero, which the modulo could not
    // take.
    const int spanX = std::max(width - zw, 1), spanY = std::max(height - zh, 1);
    // Runs from 0 up to span and back: with span 512, t = 600 gives 1024 - 600 = 424.
    auto bounce = [](std::uint64_t t, int span) {
        const auto period = static_cast<std::uint64_t>(span) * 2;
        const auto p = static_cast<int>(t % period);
        return p < span ? p : 2 * span - p;
    };
    return {
        {bounce(n * 6, spanX), height / 3, zw, zh},
        {width - zw - bounce(n * 4, spanX), std::min(bounce(n * 3, spanY), height - zh), zw / 2 + 4, zh / 2 + 4},
    };
}

std::shared_ptr<const std::string> FrameStore::renderLive(const SimObject& o, std::uint64_t tick) const {
    if (o.motion && o.videoSignal)
        return std::make_shared<const std::string>(encodeJpeg(o.motion->render(tick, o.description)));
    Picture p(o.width, o.height);
    const int scale = std::max(2, o.height / 160);
    if (!o.videoSignal) {
        p.fillBands(0, true);
        p.drawText(scale * 4, scale * 4, scale, o.description);
        p.drawText(scale * 4, scale * 16, scale * 2, "NO SIGNAL");
    } else {
        p.fillBands(static_cast<std::uint32_t>(tick), false);
        // This is the first zone motionXml reports for the same number, so passing it
        // LiveFrame::number makes document and picture agree.
        const Zone z = motionZones(o.width, o.height, tick).front();
        p.fillRect(z.x, z.y, z.width, z.height, 240, 200, 40);
        p.frameRect(z.x, z.y, z.width, z.height, scale, 20, 20, 20);
        p.drawText(scale * 4, scale * 4, scale, o.description);
        p.drawText(scale * 4, scale * 14, scale, "FRAME " + std::to_string(tick));
        p.drawText(scale * 4, scale * 24, scale, formatLocalMs(nowLocalMs()));
    }
    return std::make_shared<const std::string>(encodeJpeg(p));
}

// The index comes from the object's address, so o must be a reference into the site's own list; a
// copy will not do.
FrameStore::LiveFrame FrameStore::liveJpeg(const SimObject& o) {
    const auto index = static_cast<std::size_t>(&o - m_site.objects().data());
    Slot& slot = *m_slots.at(index);
    const std::uint64_t tick = currentTick();
    {
        std::lock_guard lock(slot.mutex);
        if (slot.hasLive) {
            // A stale frame is renewed by the render thread; this request does not wait for it.
            if (slot.liveTick != tick && !slot.renderQueued) {
                // Set under slot.mutex, so of many requests that find the frame stale one queues
                // the work.
                slot.renderQueued = true;
                {
                    // Taken while slot.mutex is held. The renderer lets go of the queue mutex
                    // before it locks a slot, so the two cannot deadlock.
                    std::lock_guard queueLock(m_queueMutex);
                    m_queue.push_back(index);
                }
                m_queueReady.notify_one();
            }
            return {slot.live, slot.liveTick};
        }
    }
    // The very first frame of a camera is made right here.
    std::lock_guard first(slot.firstRenderMutex);
    {
        // Another thread may have made the frame while this one waited for firstRenderMutex.
        std::lock_guard lock(slot.mutex);
        if (slot.hasLive)
            return {slot.live, slot.liveTick};
    }
    // If this throws, hasLive stays false and the next request tries again.
    auto jpeg = renderLive(o, tick);
    std::lock_guard lock(slot.mutex);
    slot.live = jpeg;
    slot.liveTick = tick;
    slot.hasLive = true;
    return {jpeg, tick};
}

std::string FrameStore::motionXml(const SimObject& o, std::uint64_t n) const {
    std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<info><frame>" + std::to_string(n) +
                    "</frame><MotionDetector>";
    for (const Zone& z : motionZones(o.width, o.height, n))
        x += "<zone x=\"" + std::to_string(z.x) + "\" y=\"" + std::to_string(z.y) + "\" width=\"" +
             std::to_string(z.width) + "\" height=\"" + std::to_string(z.height) + "\"/>";
    x += "</MotionDetector></info>\n";
    return x;
}

// The lock is held through the encoding, so simultaneous first requests share one result. A failed
// encode leaves the pointer null and is tried again on the next call.
std::shared_ptr<const std::string> FrameStore::compressedFrame(const SimObject& o) {
    Slot& slot = *m_slots.at(static_cast<std::size_t>(&o - m_site.objects().data()));
    std::lock_guard lock(slot.compressedMutex);
    if (!slot.compressed) {
        Picture p(o.width, o.height);
        const int scale = std::max(2, o.height / 160);
        p.fillBands(7, false);
        p.drawText(scale * 4, scale * 4, scale, o.description);
        p.drawText(scale * 4, scale * 14, scale * 2, o.codec);
        slot.compressed = std::make_shared<const std::string>(encodeCompressedFrame(o.codec, p));
    }
    return slot.compressed;
}

// The time picks the bands and the zone, one step per kTickMs; skip is just drawn as text.
std::string FrameStore::archiveJpeg(const SimObject& o, std::int64_t at, std::int64_t skip) const {
    Picture p(o.width, o.height);
    const int scale = std::max(2, o.height / 160);
    p.fillBands(static_cast<std::uint32_t>(at / kTickMs), false);
    const Zone z = motionZones(o.width, o.height, static_cast<std::uint64_t>(at / kTickMs)).front();
    p.fillRect(z.x, z.y, z.width, z.height, 80, 160, 240);
    p.drawText(scale * 4, scale * 4, scale, o.description);
    p.drawText(scale * 4, scale * 14, scale, "ARCHIVE FRAME " + std::to_string(skip));
    p.drawText(scale * 4, scale * 24, scale, formatLocalMs(at));
    return encodeJpeg(p);
}

} // namespace orvane::sim
