#include "UCaptureForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>

#include "BitmapFile.h"
#include "CaptureSaving.h"
#include "JpegDecoder.h"
#include "MotionZones.h"
#include "ScaledImage.h"
#include "orvane/Error.h"
#include "orvane/files/ScratchFile.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/vfw/ImageDecompress.h"

namespace {

// The XML view follows the temporary file at most this often. Each render of the document keeps
// the browser's processes busy for a while, and at a camera's frame rate that work takes turns
// with the polling itself; a text that changes 25 times a second cannot be read anyway. The
// view still always ends on the newest body, and the zones are drawn from every body at once.
constexpr int kViewIntervalMs = 1000;

// The XML view shows whatever a server sent: it may render the file, nothing more.
void lockDown(QWebEngineView* view)
{
    QWebEngineSettings* settings = view->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
}

} // namespace

TCaptureForm::TCaptureForm(QWidget* owner, std::shared_ptr<const orvane::demo::ProxyTexts> proxy,
                           const QString& tempDir)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_proxy(std::move(proxy))
{
    setObjectName(QStringLiteral("CaptureForm"));
    setWindowTitle(QStringLiteral("CaptureForm"));
    // The program ends with its main window, whether or not this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(670, 272);

    XMLGroupBox = new QGroupBox(QStringLiteral("XML Data"), this);
    XMLGroupBox->setObjectName(QStringLiteral("XMLGroupBox"));
    XMLGroupBox->setAccessibleName(QStringLiteral("XML Data"));
    XMLGroupBox->setGeometry(8, 8, 320, 240);
    WebBrowser = new QWebEngineView(XMLGroupBox);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setAccessibleName(QStringLiteral("XML Data"));
    lockDown(WebBrowser);
    connect(WebBrowser, &QWebEngineView::loadFinished, this, &TCaptureForm::WebBrowserLoadFinished);
    connect(WebBrowser->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this] { WebBrowserLoadFinished(); });
    m_viewTimer.setSingleShot(true);
    connect(&m_viewTimer, &QTimer::timeout, this, &TCaptureForm::NavigateToTempFile);
    (new QVBoxLayout(XMLGroupBox))->addWidget(WebBrowser);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel"));
    bevel->setAccessibleName(QStringLiteral("Divider"));
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(334, 8, 4, 240);

    ImageGroupBox = new QGroupBox(QStringLiteral("Image"), this);
    ImageGroupBox->setObjectName(QStringLiteral("ImageGroupBox"));
    ImageGroupBox->setGeometry(344, 8, 320, 240);
    Image = new ScaledImage(ImageGroupBox);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAccessibleName(QStringLiteral("Image"));
    (new QVBoxLayout(ImageGroupBox))->addWidget(Image);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setGeometry(0, 250, 670, 22);

    // Saving is reached through the window's context menu and shortcuts only; the form itself
    // keeps its controls.
    SavePictureAction = new QAction(QStringLiteral("Save picture..."), this);
    SavePictureAction->setObjectName(QStringLiteral("SavePictureAction"));
    SavePictureAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveXmlAction = new QAction(QStringLiteral("Save XML body..."), this);
    SaveXmlAction->setObjectName(QStringLiteral("SaveXmlAction"));
    SaveXmlAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    addAction(SavePictureAction);
    addAction(SaveXmlAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(SavePictureAction, &QAction::triggered, this, &TCaptureForm::SavePictureClick);
    connect(SaveXmlAction, &QAction::triggered, this, &TCaptureForm::SaveXmlClick);

    FormCreate(tempDir);
    UpdateSaveActions();
}

void TCaptureForm::FormCreate(const QString& tempDir)
{
    m_url.clear();
    WebBrowser->setUrl(QUrl(QStringLiteral("about:blank")));
    if (m_tempFileName.isEmpty()) {
        // Beside the program; where its folder cannot be written (an installed program run by
        // a user), a private folder of the user's own takes the file instead.
        const QString dir = tempDir.isEmpty() ? QCoreApplication::applicationDirPath() : tempDir;
        m_tempFile = std::make_unique<orvane::files::ScratchFile>(QFile::encodeName(dir).toStdString(), "_Temp.xml",
                                                                  "OrvaneDemo");
        m_tempFileName = m_tempFile->isOpen() ? QFile::decodeName(m_tempFile->path().c_str())
                                              : dir + QStringLiteral("/_Temp.xml");
        // Group boxes are double-buffered by Qt already.
        m_lastXml.clear();
    }
}

TCaptureForm::~TCaptureForm()
{
    // Hand-overs that arrive from here on are refused, so the worker ends at its next response
    // instead of drawing into a window that is going away.
    m_destroying = true;
    StopAndWaitForWorker();
    m_lastXml.clear();
    m_tempFile.reset(); // closes and deletes the file
}

void TCaptureForm::StopAndWaitForWorker()
{
    if (!m_thread)
        return;
    // The worker may be blocked in its hand-over to this thread: the wait serves it.
    orvane::qt::stopAndWaitServingEvents({m_thread.get()});
    m_thread.reset();
}

void TCaptureForm::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    StopAndWaitForWorker();
    m_closing = false;
    event->accept(); // hidden, not destroyed
}

void TCaptureForm::Capture(const std::string& url)
{
    {
        std::lock_guard lock(m_urlMutex);
        m_url = url;
    }
    if (!m_thread)
        m_thread = std::make_unique<TCaptureThread>(this);
}

std::string TCaptureForm::CurrentUrl() const
{
    std::lock_guard lock(m_urlMutex);
    return m_url;
}

orvane::demo::ProxyTexts::Pair TCaptureForm::CurrentProxy() const
{
    return m_proxy->get();
}

void TCaptureForm::SetStatusText(const QString& text)
{
    StatusBar->showMessage(text);
}

QString TCaptureForm::StatusText() const
{
    return StatusBar->currentMessage();
}

const QImage& TCaptureForm::Picture() const
{
    return Image->picture();
}

void TCaptureForm::ShowResponse(std::string_view contentType, std::string_view body)
{
    if (m_destroying)
        throw orvane::Error("The window is closed");
    SetStatusText(QStringLiteral("Connecting To server ... Done! %1 bytes recived.").arg(body.size()));
    // Also after a response that fails halfway: what it drew before failing can be saved.
    struct SaveActionsRefresh {
        TCaptureForm* form;
        ~SaveActionsRefresh() { form->UpdateSaveActions(); }
    } refresh{this};
    Parse(contentType, body);
    emit responseShown();
}

void TCaptureForm::Parse(std::string_view contentType, std::string_view body)
{
    m_dispatch.Parse(contentType, body);
}

void TCaptureForm::ShowCaption(std::string_view contentType)
{
    ImageGroupBox->setTitle(orvane::qt::fromAnsi(contentType));
}

void TCaptureForm::ParseJPEG(std::string_view body)
{
    // Decoded into the spare picture, so a frame that fails halfway leaves the shown one whole;
    // the two pictures then trade places and keep their memory for the frames to come.
    orvane::demo::DecodeJpeg(body, m_sparePicture);
    std::swap(Image->picture(), m_sparePicture);
    Image->update();
}

void TCaptureForm::ParseXML(std::string_view body)
{
    m_lastXml.assign(body);
    if (!m_tempFile)
        throw orvane::Error("No temporary file");
    m_tempFile->rewrite(body);
    ShowTempFile();
}

void TCaptureForm::ShowTempFile()
{
    // Navigating is left to the event loop, so the worker's hand-over does not wait for the
    // browser. One navigation at a time, none sooner than the interval after the last (a new one
    // while a load runs would only cancel it); a body that comes meanwhile is picked up by the
    // next, so the view always ends on the newest file.
    m_viewStale = true;
    if (m_viewLoading || m_viewTimer.isActive())
        return;
    const qint64 since = m_sinceNavigation.isValid() ? m_sinceNavigation.elapsed() : kViewIntervalMs;
    m_viewTimer.start(static_cast<int>(std::max<qint64>(0, kViewIntervalMs - since)));
}

void TCaptureForm::NavigateToTempFile()
{
    if (!m_viewStale || m_viewLoading)
        return;
    m_viewStale = false;
    m_viewLoading = true;
    m_sinceNavigation.start();
    WebBrowser->setUrl(QUrl::fromLocalFile(m_tempFileName));
}

void TCaptureForm::WebBrowserLoadFinished()
{
    m_viewLoading = false;
    if (m_viewStale)
        ShowTempFile();
}

void TCaptureForm::ParseMultiPart(std::string_view body)
{
    m_dispatch.ParseMultiPart(body);
}

void TCaptureForm::ParseVFW(std::string_view body)
{
    const auto dib = orvane::vfw::ImageDecompress(
        std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    if (!dib)
        return; // no codec for it, or damaged: the frame is dropped without a word
    Image->picture() = orvane::demo::LoadBitmapFile(orvane::demo::BuildBitmapFile(*dib));
    Image->update();
}

void TCaptureForm::UpdateSaveActions()
{
    SavePictureAction->setEnabled(!Picture().isNull());
    SaveXmlAction->setEnabled(!m_lastXml.empty());
}

void TCaptureForm::SavePictureClick()
{
    if (Picture().isNull())
        return;
    // A copy: polling goes on while the dialog is open, and what is saved is what was shown.
    const QString dir = orvane::demo::SavePicture(this, QImage(Picture()), m_saveDir);
    if (!dir.isEmpty())
        m_saveDir = dir;
}

void TCaptureForm::SaveXmlClick()
{
    if (m_lastXml.empty())
        return;
    const QString dir = orvane::demo::SaveXmlBody(this, std::string(m_lastXml), m_saveDir);
    if (!dir.isEmpty())
        m_saveDir = dir;
}

void TCaptureForm::UpdateByXML()
{
    if (orvane::demo::DrawMotionZones(Image->picture(), m_lastXml) > 0)
        Image->update();
}
