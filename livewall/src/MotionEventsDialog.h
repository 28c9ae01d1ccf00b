#pragma once
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableView;

namespace livevideo {

class MotionEventList;
class MotionEventsModel;
class WallModel;

// "Motion events...": the events the wall's detectors found, newest first, with their time,
// source, length, peak score and a thumbnail; a double-click (or Enter) shows the event's frame
// whole in a viewer window. Follows the list while open, keeping the operator's selection and,
// once scrolled down, the rows in view. Names the file the events are written to and opens its
// folder. UI thread only; the model (or the list) outlives it.
class MotionEventsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MotionEventsDialog)

public:
    // The file the events are appended to, and why the last could not be (empty when it was).
    struct LogFile {
        QString Path;
        QString Problem;
    };

    MotionEventsDialog(const WallModel& model, QWidget* parent);
    // The same over a list of events alone: `logFile` says where they are written.
    MotionEventsDialog(const MotionEventList& events, std::function<LogFile()> logFile, QWidget* parent);
    ~MotionEventsDialog() override;

    // Takes in what changed in the list (the wall model's motionEventsChanged).
    void refresh();

private:
    void openEvent(const QModelIndex& index);
    void openFolder();
    void fitRows();
    void fitColumns();
    void showLogFile();

    std::function<LogFile()> m_logFile;
    MotionEventsModel* m_rows;
    QTableView* m_table;
    QLabel* m_logLabel;
    QPushButton* m_folderButton;
};

} // namespace livevideo
