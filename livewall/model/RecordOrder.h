#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "TargetOrder.h"

namespace livevideo {

// What the UI thread asks of one cell's recording. The model sets it; the cell's worker reads it
// before each frame it records. Texts are UTF-8.
struct RecordTarget {
    bool On = false;
    std::filesystem::path Folder;
    std::string DisplayName;
    std::string Moniker;
    std::string Server; // host:port
    std::chrono::minutes FileLength{15};
    // Counts the times recording was turned on: turned off and on again is a new file, even
    // when the worker saw no frame in between.
    std::uint64_t Turn = 0;
    // With the motion detector on, only what moves is kept: a file per event (or run of events
    // that overlap through their tails) with Lead before its start, within LeadBytes of received
    // JPEG held in memory, and Tail after its end.
    bool OnlyMotion = false;
    std::chrono::seconds Lead{5};
    std::chrono::seconds Tail{10};
    std::size_t LeadBytes = std::size_t{64} << 20;

    friend bool operator==(const RecordTarget&, const RecordTarget&) = default;
};

// The hand-over of a RecordTarget from the UI thread to a worker.
using RecordOrder = TargetOrder<RecordTarget>;

// What a cell's recording does, as its strip shows it.
struct RecordStatus {
    bool Writing = false;
    std::filesystem::path File;
    std::chrono::milliseconds Length{0}; // the file's running length
    std::string Problem;                 // why recording stopped by itself; empty while it has not

    friend bool operator==(const RecordStatus&, const RecordStatus&) = default;
};

} // namespace livevideo
