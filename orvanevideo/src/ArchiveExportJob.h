#pragma once
#include <QString>

#include "ExportWorker.h"
#include "RangeExportAction.h"

namespace orvanevideo {

// The job "Export range..." runs: the range's frames from frame 0 until the server stops giving
// pictures, asked for as playback asks them, over one kept-alive connection with playback's read
// time-out, each frame timed as the range's begin plus `periodMs` per frame, into the file `path`.
// The file is made when the job runs (on the worker); a folder that cannot be written makes the
// job throw. The source's login goes to the server only, never into the file.
TExportWorker::Job MakeArchiveExportJob(const TRangeExportAction::Range& range, const QString& path, int periodMs);

} // namespace orvanevideo
