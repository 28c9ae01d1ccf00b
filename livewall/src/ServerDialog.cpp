/*
 * Asks for a host and port and holds its acceptance back until a check of that server has
 * reported. OK leads to the overridden accept(), which only validates the address and starts a
 * ServerCheck; the check's callback lands in checked(), which closes the dialog on success or
 * shows the failure. m_check doubles as the mark of a running check, and OK is disabled for as
 * long as it is set.
 */
#include "ServerDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ControlSettings.h"
#include "ServerCheck.h"

namespace livevideo {

ServerDialog::ServerDialog(const QString& host, const QString& port, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerDialog"));
    setWindowTitle(QStringLiteral("Server of the live video"));
    auto* form = new QFormLayout;
    m_host = new QLineEdit(host, this);
    m_host->setObjectName(QStringLiteral("ServerHostEdit"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("ServerPortEdit"));
    // Has to come before setValue(): a spin box starts with a maximum of 99 and would cut the port
    // down to it.
    m_port->setRange(1, 65535);
    // Text that is not a number converts to 0, which the range raises to 1.
    m_port->setValue(port.isEmpty() ? 3107 : port.toInt());
    auto* hostLabel = new QLabel(QStringLiteral("&Host:"), this);
    hostLabel->setBuddy(m_host);
    auto* portLabel = new QLabel(QStringLiteral("&Port:"), this);
    portLabel->setBuddy(m_port);
    form->addRow(hostLabel, m_host);
    form->addRow(portLabel, m_port);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("ServerStatus"));
    m_status->setWordWrap(true);
    // The label repeats typed text and reported errors, which must not be read as markup.
    m_status->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &ServerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ServerDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
}

// Defined here, where ServerCheck is a complete type, as the unique_ptr needs to delete it.
ServerDialog::~ServerDialog() = default;

QString ServerDialog::host() const
{
    return m_host->text().trimmed();
}

QString ServerDialog::port() const
{
    return QString::number(m_port->value());
}

void ServerDialog::accept()
{
    if (m_check)
        return; // a check is under way
    if (!parseServerAddress(host() + u':' + port())) {
        m_status->setText(QStringLiteral("'%1' is not a host name").arg(host().left(80)));
        return;
    }
    m_status->setText(QStringLiteral("Reading the object tree of %1:%2 ...").arg(host(), port()));
    m_ok->setEnabled(false);
    m_check = std::make_unique<ServerCheck>(host(), port(), this, [this](const QString& failure) { checked(failure); });
}

// The check is dropped on failure too, or the next accept() would return at once and no second try
// could start.
void ServerDialog::checked(const QString& failure)
{
    m_check.reset(); // it has reported: ended or about to
    m_ok->setEnabled(true);
    if (!failure.isEmpty()) {
        m_status->setText(QStringLiteral("%1:%2 does not answer as a server: %3").arg(host(), port(), failure));
        return;
    }
    // The base class version by name: a plain accept() would start another check.
    QDialog::accept();
}

} // namespace livevideo
