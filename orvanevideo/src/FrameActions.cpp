/*
 * Puts menu entries and shortcuts on a video picture and carries them out. The constructor adds
 * the save, copy and info actions; AddPlayback() adds pause and stepping, which act on whatever
 * worker the given function returns at that moment. Saving and copying start from the JPEG bytes
 * the picture widget holds, not from the scaled picture on screen. A failed save comes back as a
 * text, which SaveFrame() shows in a message box and SaveFrameTo() leaves to its caller.
 */
#include "FrameActions.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include "PlaybackWorker.h"
#include "VideoFrame.h"
#include "orvane/files/FileName.h"
#include "orvane/files/WholeFile.h"
#include "orvane/jpeg/FrameDecoder.h"

namespace orvanevideo {

namespace {

// Whole or not at all: a failed write leaves no half frame behind.
bool writeFrame(const QString& path, const std::string& bytes, QString* error)
{
    // Exceptions other than WriteError pass through to the caller. The error pointer is written on
    // failure and must not be null.
    try {
        orvane::files::writeWholeFile(path.toStdString(), bytes);
        return true;
    } catch (const orvane::files::WriteError& failure) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, QString::fromStdString(failure.reason()));
        return false;
    }
}

} // namespace

TFrameActions::TFrameActions(QWidget* window, TVideoFrame* frame, bool windowWide,
                             std::function<QString()> proposedName)
    : QObject(window), m_window(window), m_frame(frame), m_windowWide(windowWide),
      m_proposedName(std::move(proposedName))
{
    // With this policy Qt builds the context menu from the widget's own action list, so whatever
    // AddAction() adds shows up there in the order it was added.
    m_frame->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (!m_windowWide)
        m_frame->setFocusPolicy(Qt::ClickFocus);
    connect(AddAction(QStringLiteral("Save frame..."), QKeySequence::Save), &QAction::triggered, this,
            &TFrameActions::SaveFrame);
    connect(AddAction(QStringLiteral("Copy picture"), QKeySequence::Copy), &QAction::triggered, this,
            &TFrameActions::CopyPicture);
    QAction* info = AddAction(QStringLiteral("Show info"), QKeySequence(Qt::Key_I));
    info->setCheckable(true);
    connect(info, &QAction::toggled, m_frame, &TVideoFrame::SetInfoVisible);
}

QAction* TFrameActions::AddAction(const QString& text, const QKeySequence& keys)
{
    auto* action = new QAction(text, m_frame);
    action->setShortcut(keys);
    action->setShortcutContext(m_windowWide ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
    // Adding the action to the widget is what makes its shortcut work; having the widget as parent
    // is not enough.
    m_frame->addAction(action);
    return action;
}

// Call it once: a second call would add the three actions again under the same keys, which Qt then
// treats as ambiguous.
void TFrameActions::AddPlayback(std::function<TPlaybackWorker*()> worker)
{
    m_worker = std::move(worker);
    m_pause = AddAction(QStringLiteral("Pause"), QKeySequence(Qt::Key_Space));
    m_pause->setCheckable(true);
    // Uses triggered, not toggled: TogglePause() calls setChecked() itself, which can emit toggled
    // and would then run it again.
    connect(m_pause, &QAction::triggered, this, &TFrameActions::TogglePause);
    connect(AddAction(QStringLiteral("Next frame"), QKeySequence(Qt::Key_Right)), &QAction::triggered, this,
            [this] { StepFrame(1); });
    connect(AddAction(QStringLiteral("Previous frame"), QKeySequence(Qt::Key_Left)), &QAction::triggered, this,
            [this] { StepFrame(-1); });
}

// Qt has already flipped the check mark by the time triggered arrives, so the mark is set again
// from the worker's real state, or cleared if there is no worker.
void TFrameActions::TogglePause()
{
    TPlaybackWorker* worker = m_worker ? m_worker() : nullptr;
    if (!worker) {
        if (m_pause)
            m_pause->setChecked(false);
        return;
    }
    worker->SetPaused(!worker->Paused());
    if (m_pause)
        m_pause->setChecked(worker->Paused());
    m_frame->SetPaused(worker->Paused());
}

void TFrameActions::StepFrame(int delta)
{
    if (TPlaybackWorker* worker = m_worker ? m_worker() : nullptr)
        worker->Step(delta);
}

bool TFrameActions::SaveFrameTo(const QString& path, QString* error) const
{
    const std::string& bytes = m_frame->FrameBytes();
    if (bytes.empty()) {
        *error = QStringLiteral("There is no frame to save.");
        return false;
    }
    return writeFrame(path, bytes, error);
}

void TFrameActions::SaveFrame()
{
    // Without a frame no dialog opens at all.
    if (m_frame->FrameBytes().empty())
        return;
    // Taken now: the picture on show may change while the dialog is open.
    const std::string bytes = m_frame->FrameBytes();
    const QString path = QFileDialog::getSaveFileName(m_window, QStringLiteral("Save frame"),
                                                      QDir::home().filePath(ProposedFileName()),
                                                      QStringLiteral("JPEG pictures (*.jpg)"));
    // A cancelled dialog gives an empty path, and nothing is written.
    if (path.isEmpty())
        return;
    QString error;
    if (!writeFrame(path, bytes, &error))
        QMessageBox::warning(m_window, QStringLiteral("Save frame"), error);
}

void TFrameActions::CopyPicture()
{
    const std::string& bytes = m_frame->FrameBytes();
    if (bytes.empty())
        return;
    try {
        // The frame at its own size, not as scaled for the window.
        QGuiApplication::clipboard()->setImage(orvane::jpeg::decodeJpeg(bytes));
    } catch (const std::exception&) {
        // Shown once already, so it decodes; nothing to copy otherwise.
    }
}

QString TFrameActions::FileName(const QString& name, const QDateTime& time, const QString& suffix)
{
    const std::string safe = orvane::files::safeFileName(name.toStdString(), "Frame");
    // Dashes stand in the time because Windows forbids colons in file names: 14:07:09 becomes
    // 14-07-09.
    QString file = QString::fromStdString(safe) + u' ' + time.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    if (!suffix.isEmpty())
        file += u' ' + suffix;
    return file + QStringLiteral(".jpg");
}

} // namespace orvanevideo
