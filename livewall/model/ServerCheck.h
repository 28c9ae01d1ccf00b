#pragma once
#include <QObject>
#include <QString>

#include <functional>

#include "orvane/qt/Worker.h"

namespace livevideo {

// Reads a server's object tree once, to tell whether a server typed by the operator answers as
// one before the control takes it. `report` gets an empty text on success, else the failure, on
// `receiver`'s thread. Starts at once; the destructor aborts the read and waits.
class ServerCheck final : public orvane::qt::Worker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerCheck)

public:
    using Report = std::function<void(const QString& failure)>;
    ServerCheck(const QString& host, const QString& port, QObject* receiver, Report report);
    ~ServerCheck() override;
};

} // namespace livevideo
