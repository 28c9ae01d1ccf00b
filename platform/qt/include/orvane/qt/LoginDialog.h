#pragma once
#include <QDialog>
#include <QString>

class QLineEdit;

namespace orvane::qt {

// A login box: user name and password for whatever `prompt` names (a server, its realm). The
// prompt may hold outside text and is shown as plain text. What is typed lives only in the box
// and in what its caller takes from it; nothing here logs or stores it, and the password's buffer
// is cleared when the box goes. Modal to the application unless the caller says otherwise.
// UI thread only.
class LoginDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginDialog)

public:
    explicit LoginDialog(const QString& prompt, QWidget* parent = nullptr);
    ~LoginDialog() override;

    QString user() const;
    QString password() const;

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

} // namespace orvane::qt
