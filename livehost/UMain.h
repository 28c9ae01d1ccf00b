#pragma once
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TTandrilLiveVideoAx;

// The host's one window: a window number, an "open" button and the live-video control, which
// loads its settings from a fixed file when the window is shown and saves them there when the
// window is destroyed. UI thread only. Creating it throws (with one message text) when the
// control cannot be created; a failure of any later call is shown in the standard error box and
// the window goes on.
class TForm1 final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    // The fixed settings file: "c:\settings.ini" on Windows; elsewhere "settings.ini" in the
    // user's home folder (from the password database), the nearest thing to the root of the
    // user's own drive.
    static QString defaultSettingsPath();

    // The program's window: the fixed settings file and the controls folder beside the program.
    explicit TForm1(QWidget* parent = nullptr);
    // The same window with another settings file and controls folder, for tests.
    TForm1(QString settingsPath, const std::filesystem::path& controlsDir, QWidget* parent = nullptr);
    ~TForm1() override;

    TTandrilLiveVideoAx* control() const { return TandrilLiveVideoAx1; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Button1Click();
    void FormDestroy();
    // Plays the class library's application handler: a handler's error goes to the standard
    // error box and the program goes on (Qt lets no exception through its event loop).
    void runHandler(const std::function<void()>& handler);

    QString m_settingsPath;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    TTandrilLiveVideoAx* TandrilLiveVideoAx1 = nullptr;
};

// The program around the window: makes it with `makeForm` (when that throws, shows the error and
// returns 1), shows it and runs the event loop until the window has been closed and destroyed.
int RunLiveHost(const std::function<TForm1*()>& makeForm);

// The standard error message box: the application's title, an error icon, one OK button.
void ShowErrorMessage(QWidget* parent, const QString& message);
