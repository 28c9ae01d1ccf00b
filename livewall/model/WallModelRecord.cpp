#include "WallModel.h"

#include <QFile>

#include "FrameWorker.h"
#include "orvane/media/MuxerLoad.h"

// The model's side of recording: which windows record, what their workers are told, and what
// the cells show of it. The files themselves are written by the workers (FrameWorker,
// CellRecorder).
namespace livevideo {

namespace {

QString lengthText(std::chrono::milliseconds length)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length).count();
    const QLatin1Char zero('0');
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, zero)
            .arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
}

} // namespace

bool WallModel::recording() const
{
    return std::any_of(m_cells.begin(), m_cells.end(), [](const Cell& c) { return c.Record; });
}

void WallModel::setRecord(bool on)
{
    for (int w = 1; w <= kWindowCount; ++w) {
        Cell& c = cellAt(w);
        const bool was = c.Record;
        c.Record = on && m_settings.PlayingWindows.count(w) != 0;
        c.RecordTurn += c.Record && !was ? 1 : 0;
        if (c.Record)
            c.RecordProblem.clear(); // asked again: the last refusal is old news
        else
            c.Writing = false; // its worker closes the file; the strip says so at once
    }
    // Saved as asked: a file that says Record=1 records whatever plays when it is loaded.
    m_settings.Record = on;
    updateRecordTargets();
    emit wallChanged();
}

void WallModel::setWindowRecord(int window, bool on)
{
    Cell& c = cellAt(window);
    if (on && m_settings.PlayingWindows.count(window) == 0)
        return;
    c.RecordTurn += on && !c.Record ? 1 : 0;
    c.Record = on;
    c.RecordProblem.clear();
    if (!on)
        c.Writing = false;
    m_settings.Record = recording();
    updateRecordTarget(window);
    emit cellChanged(window);
}

void WallModel::retireRecordOrder(int window)
{
    Slot& slot = m_slots[index(window)];
    // The worker let go closes its file when it ends, whether or not a frame still comes.
    slot.Record->set(RecordTarget{});
    slot.Record = std::make_shared<RecordOrder>();
    Cell& c = cellAt(window);
    c.Writing = false;
    c.RecordLength = {};
}

void WallModel::updateRecordTarget(int window)
{
    Slot& slot = m_slots[index(window)];
    const Cell& c = cell(window);
    const QString source = sourceOf(window);
    // A file is named after the source's display name, which the server's list gives: until the
    // list is read (or its read has failed) the cell waits rather than name a file by moniker.
    const bool named = m_catalogRead || !m_catalogProblem.isEmpty() || catalogEntryOf(window) != nullptr;
    RecordTarget target;
    target.On = c.Record && m_settings.PlayingWindows.count(window) != 0 && !source.isEmpty() && named;
    if (target.On) {
        target.Folder = std::filesystem::path(QFile::encodeName(recordFolderOf(m_settings)).toStdString());
        target.DisplayName = fullNameOf(window).toStdString();
        target.Moniker = source.toStdString();
        target.Server = serverText().toStdString();
        target.FileLength = std::chrono::minutes(m_settings.RecordMinutes);
        target.Turn = c.RecordTurn;
        target.OnlyMotion = m_settings.MotionDetector;
        target.Lead = std::chrono::seconds(m_settings.MotionLeadSeconds);
        target.Tail = std::chrono::seconds(m_settings.MotionTailSeconds);
        target.LeadBytes = static_cast<std::size_t>(m_settings.MotionBufferMB) << 20;
    }
    const bool was = slot.Record->wanted();
    // Loaded before any cell writes: a load that began with a cell's first picture would hold
    // every worker this thread starts meanwhile (the C library's loader lock), and the UI with it.
    if (target.On && !was)
        orvane::media::loadMuxer();
    slot.Record->set(target);
    // A hidden cell's worker waits for its cell to be shown, or for this.
    if (target.On && !was && slot.Worker)
        slot.Worker->wakeBody();
}

void WallModel::updateRecordTargets()
{
    for (int w = 1; w <= kWindowCount; ++w)
        updateRecordTarget(w);
}

void WallModel::takeRecordStatus(int window, const RecordStatus& status)
{
    Cell& c = cellAt(window);
    // A report written before the worker saw recording turned off says nothing of now.
    c.Writing = status.Writing && c.Record;
    c.RecordLength = status.Length;
    if (!status.File.empty())
        c.RecordFile = QFile::decodeName(QByteArray::fromStdString(status.File.string()));
    if (status.Writing) {
        c.RecordProblem.clear();
        return;
    }
    if (status.Problem.empty())
        return;
    c.RecordProblem = QString::fromStdString(status.Problem);
    if (c.Record) {
        // Stopped by itself (a folder it cannot write, a full disk): it stays off, with its reason,
        // until the operator asks again; the worker tries no more meanwhile.
        c.Record = false;
        updateRecordTarget(window);
    }
}

QString WallModel::recordText(int window) const
{
    const Cell& c = cell(window);
    if (c.Writing)
        return QStringLiteral("REC ") + lengthText(c.RecordLength);
    if (c.Record)
        return QStringLiteral("REC");
    // Stopped by itself: the reason is over the picture.
    return c.RecordProblem.isEmpty() ? QString() : QStringLiteral("REC stopped");
}

} // namespace livevideo
