#include "orvane/qt/LoginDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvane::qt {

LoginDialog::LoginDialog(const QString& prompt, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    // Outside text (a server's realm) may be in it: shown as plain text, never as markup.
    auto* label = new QLabel(prompt);
    label->setObjectName(QStringLiteral("LoginPrompt"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);

    m_user = new QLineEdit;
    m_user->setObjectName(QStringLiteral("UserEdit"));
    m_user->setAccessibleName(QStringLiteral("User name"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setAccessibleName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("User name"), m_user);
    fields->addRow(QStringLiteral("Password"), m_password);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("LoginButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}

LoginDialog::~LoginDialog()
{
    // Leave no copy of the password in the edit's buffer once the box is gone.
    m_password->clear();
}

QString LoginDialog::user() const { return m_user->text(); }
QString LoginDialog::password() const { return m_password->text(); }

} // namespace orvane::qt
