#pragma once

namespace livevideo {

// Where a cell of the wall stands. Stopped: not playing. NoSource: playing, but the server's list
// gave it nothing (yet). Connecting, Live, Failed: its worker runs; Failed until the next frame.
enum class CellPhase { Stopped, NoSource, Connecting, Live, Failed };

// What happens to a cell. Start: a worker was started for it (a new source, server or login);
// Wait: it plays without a source; Stop: it no longer plays; Frame and Fail: its worker reports.
enum class CellEvent { Start, Wait, Stop, Frame, Fail };

// The cell's next phase. A report reaches only a cell whose worker runs: one that comes to a
// stopped or sourceless cell (from a worker already let go) changes nothing. Pure.
CellPhase nextPhase(CellPhase now, CellEvent event);

// Whether a cell in this phase has a worker.
bool hasWorker(CellPhase phase);

} // namespace livevideo
