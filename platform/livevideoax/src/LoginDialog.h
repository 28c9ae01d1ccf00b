#pragma once
#include <QDialog>

class QLineEdit;

namespace livevideo {

// Asks for the login of one server ("host:port") whose video needs one. What is typed goes only
// to the caller, never to a file or a log.
class LoginDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginDialog)

public:
    LoginDialog(const QString& server, QWidget* parent);

    QString user() const;
    QString password() const;

private:
    QLineEdit* m_user;
    QLineEdit* m_password;
};

} // namespace livevideo
