/*
 * Builds a small modal-ready form with a user name, a hidden password, and OK and Cancel buttons
 * wired to accept and reject. The caller learns the outcome from the dialog's result and then
 * reads user() and password(), which return the fields as they stand, so an empty entry comes back
 * as an empty string.
 */
#include "LoginDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace livevideo {

LoginDialog::LoginDialog(const QString& server, QWidget* parent)
    : QDialog(parent), m_user(new QLineEdit(this)), m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("LiveVideoLoginDialog"));
    setWindowTitle(QStringLiteral("Login for live video"));
    setAccessibleName(windowTitle());
    auto* note = new QLabel(QStringLiteral("The server %1 asks for a login to show its video.").arg(server), this);
    note->setWordWrap(true);
    m_user->setObjectName(QStringLiteral("LoginEdit"));
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    // The ampersand makes L the shortcut letter; addRow ties the label to its field, so the
    // shortcut moves the focus there.
    form->addRow(QStringLiteral("&Login:"), m_user);
    form->addRow(QStringLiteral("&Password:"), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("LoginButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString LoginDialog::user() const
{
    return m_user->text();
}

QString LoginDialog::password() const
{
    return m_password->text();
}

} // namespace livevideo
