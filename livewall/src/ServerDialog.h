#pragma once
#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QSpinBox;

namespace livevideo {

class ServerCheck;

// Asks for the server's host and port, and takes them only once the server has answered a read
// of its object tree; until then, and after a failure (shown in the box), the box stays open.
// `accepted` gives the host and port. The check runs on a worker of its own. UI thread only.
class ServerDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerDialog)

public:
    ServerDialog(const QString& host, const QString& port, QWidget* parent);
    ~ServerDialog() override;

    QString host() const;
    QString port() const;

    void accept() override;

private:
    void checked(const QString& failure);

    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_ok = nullptr;
    std::unique_ptr<ServerCheck> m_check;
};

} // namespace livevideo
