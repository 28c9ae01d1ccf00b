#pragma once
// orvane-probe --listen 127.0.0.1:0 as a child process for a test: the port is the first line
// it prints; killed when the object goes unless the test ended it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

class ExporterProcess {
public:
    static constexpr int kBoundMs = 60000;

    explicit ExporterProcess(const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(ORVANE_PROBE_PATH),
                        QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + arguments);
        EXPECT_TRUE(m_process.waitForStarted(kBoundMs));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, kBoundMs));
        m_port = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~ExporterProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kBoundMs);
        }
    }
    ExporterProcess(const ExporterProcess&) = delete;
    ExporterProcess& operator=(const ExporterProcess&) = delete;

    QString port() const { return m_port; }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QString m_port;
};
