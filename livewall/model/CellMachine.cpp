/*
 * Works out a cell's next phase from the current one and an event: Start, Wait and Stop override
 * whatever phase came before, while Frame and Fail count only where hasWorker() holds.
 */
#include "CellMachine.h"

namespace livevideo {

CellPhase nextPhase(CellPhase now, CellEvent event)
{
    switch (event) {
    case CellEvent::Start: return CellPhase::Connecting;
    case CellEvent::Wait: return CellPhase::NoSource;
    case CellEvent::Stop: return CellPhase::Stopped;
    case CellEvent::Frame: return hasWorker(now) ? CellPhase::Live : now;
    case CellEvent::Fail: return hasWorker(now) ? CellPhase::Failed : now;
    }
    return now;
}

bool hasWorker(CellPhase phase)
{
    return phase == CellPhase::Connecting || phase == CellPhase::Live || phase == CellPhase::Failed;
}

} // namespace livevideo
