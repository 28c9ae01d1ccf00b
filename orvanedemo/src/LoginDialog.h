#pragma once
#include <QDialog>
#include <QString>

class QLineEdit;

namespace orvane::demo {

// The embedded browser's login box for a page that answers 401: user name and password for one
// server and realm. The texts live only in the box and in what its caller hands the browser;
// nothing here logs or stores them. UI thread only.
class LoginDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginDialog)

public:
    LoginDialog(const QString& server, const QString& realm, QWidget* parent = nullptr);
    ~LoginDialog() override;

    QString user() const;
    QString password() const;

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

} // namespace orvane::demo
