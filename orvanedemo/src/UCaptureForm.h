#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "CaptureThread.h"
#include "ContentDispatch.h"
#include "ProxyTexts.h"

class QAction;
class QGroupBox;
class QStatusBar;
class QWebEngineView;
class ScaledImage;
namespace orvane::files {
class ScratchFile;
}

// The capture window: polls one object address through its worker and shows what comes back
// (pictures right, XML left, the outcome of the last request in its status bar). Created once by
// the main window, which owns it; closing hides it after waiting for the worker. UI thread only,
// except CurrentUrl() and CurrentProxy(), which the worker calls.
class TCaptureForm final : public QWidget, public orvane::demo::ContentSink {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCaptureForm)

public:
    // proxy: the main window's proxy texts, shared with the worker. tempDir: where "_Temp.xml" is
    // kept; empty means the program's own directory. Where that cannot take it, a private folder
    // of the user's own does (orvane::files::ScratchFile).
    TCaptureForm(QWidget* owner, std::shared_ptr<const orvane::demo::ProxyTexts> proxy, const QString& tempDir = {});
    // Tells the worker to stop and waits for it, still serving its hand-over; then removes the
    // temporary file.
    ~TCaptureForm() override;

    // Points the window at a new address; starts the worker when there is none.
    void Capture(const std::string& url);

    // Turning one response body into what the window shows. The body belongs to the caller and
    // is valid during the call only. Errors are orvane::Error (a JPEG or bitmap that cannot be
    // decoded, a failed write of the temporary file); they end polling.
    void Parse(std::string_view contentType, std::string_view body);
    void ShowCaption(std::string_view contentType) override;
    void ParseJPEG(std::string_view body) override;
    void ParseXML(std::string_view body) override;
    void ParseMultiPart(std::string_view body);
    void ParseVFW(std::string_view body) override;
    void UpdateByXML() override;

    // The worker's hand-over: the Done text, then Parse. Throws when the window is going away.
    void ShowResponse(std::string_view contentType, std::string_view body);

    std::string CurrentUrl() const;
    orvane::demo::ProxyTexts::Pair CurrentProxy() const;
    void SetStatusText(const QString& text);
    QString StatusText() const;
    const QString& TempFileName() const { return m_tempFileName; }
    const QImage& Picture() const;
    // Copy of the last XML body seen; the zones come from it.
    const std::string& LastXml() const { return m_lastXml; }
    TCaptureThread* Thread() const { return m_thread.get(); }

    // The window's context menu and shortcuts: save the picture as shown, zones drawn (Ctrl+S),
    // and the last XML body as received (Ctrl+Shift+S). Each is enabled once there is one.
    void SavePictureClick();
    void SaveXmlClick();

signals:
    // After every response that the window has shown (whatever its content).
    void responseShown();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QString& tempDir);
    void StopAndWaitForWorker();
    void ShowTempFile();
    void NavigateToTempFile();
    void WebBrowserLoadFinished();
    void UpdateSaveActions();

    QGroupBox* XMLGroupBox = nullptr;
    QWebEngineView* WebBrowser = nullptr;
    QGroupBox* ImageGroupBox = nullptr;
    ScaledImage* Image = nullptr;
    QStatusBar* StatusBar = nullptr;
    QAction* SavePictureAction = nullptr;
    QAction* SaveXmlAction = nullptr;

    std::unique_ptr<TCaptureThread> m_thread;
    mutable std::mutex m_urlMutex;
    std::string m_url;
    QString m_tempFileName;
    std::string m_lastXml;
    QString m_saveDir; // where the last save went, proposed for the next
    QImage m_sparePicture; // the JPEG decoder's target, traded with the shown picture
    std::unique_ptr<orvane::files::ScratchFile> m_tempFile;
    std::shared_ptr<const orvane::demo::ProxyTexts> m_proxy;
    orvane::demo::ContentDispatch m_dispatch{*this};
    QTimer m_viewTimer;            // the next navigation of WebBrowser, when one is due
    QElapsedTimer m_sinceNavigation; // since the last navigation started
    bool m_closing = false;
    bool m_viewLoading = false; // WebBrowser is loading the temporary file
    bool m_viewStale = false;   // the file has changed since the view last started loading it
    bool m_destroying = false;
};
