#pragma once
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <memory>

#include "OrvaneService.h"
#include "ProxyTexts.h"

class QAuthenticator;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
class QWebEngineView;
class TCaptureForm;

// The start-up window: connects to a server, shows its object tree in three levels, the
// configuration page of the clicked object, and opens the one capture window. Everything here
// runs on the UI thread; Connect blocks it for the length of its request. Owns the tree rows
// (each owning its TOrvaneService) and the capture window.
class TMainForm final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMainForm)

public:
    // captureDir: where the capture window keeps its scratch file; empty means beside the program.
    explicit TMainForm(QWidget* parent = nullptr, QString captureDir = {});
    ~TMainForm() override;

    // Handlers, named after their control and event.
    void ConnectButtonClick(QObject* sender);
    void HostEditKeyPress(QChar key);
    void ServicesViewClick();
    void ServicesViewDeletion(QTreeWidgetItem* row);
    void NameRButtonClick();
    void MonikerRButtonClick();
    void ExCheckBoxClick();
    void CaptureButtonClick();
    void ConfigWebBrowserAuthenticationRequired(const QUrl& url, QAuthenticator* authenticator);
    void UpdateActiveOrvaneService();

    // The row object last clicked (not owned; its row owns it), or none.
    TOrvaneService* ActiveService() const { return m_activeService; }
    // The object attached to a row, or none (the root row has none).
    static TOrvaneService* ServiceOf(QTreeWidgetItem* row);
    TCaptureForm* CaptureForm() const { return m_captureForm; }
    const QList<QPixmap>& MyImageList() const { return m_images; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BuildControls();
    void StoreProxyTexts();
    void SetStatusText(const QString& text);

    QLineEdit* HostEdit = nullptr;
    QLineEdit* PortEdit = nullptr;
    QPushButton* ConnectButton = nullptr;
    QLineEdit* ProxyServerEdit = nullptr;
    QLineEdit* ProxyPortEdit = nullptr;
    QRadioButton* NameRButton = nullptr;
    QRadioButton* MonikerRButton = nullptr;
    QCheckBox* ExCheckBox = nullptr;
    QTreeWidget* ServicesView = nullptr;
    QPushButton* CaptureButton = nullptr;
    QWebEngineView* ConfigWebBrowser = nullptr;

    QList<QPixmap> m_images;
    TOrvaneService* m_activeService = nullptr;
    TCaptureForm* m_captureForm = nullptr;
    std::shared_ptr<orvane::demo::ProxyTexts> m_proxy;
    QString m_captureDir;
};
