/*
 * Runs a scripted HTTP server on its own thread, so a test can block while its requests are still
 * answered. The constructor starts the thread and creates the listener there; incoming bytes then
 * collect per connection until a full request head can be passed to the handler. The recorded
 * targets and the connection count are shared with the calling thread under one mutex.
 */
#include "TestServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <stdexcept>

#include "orvane/qt/UiHandOver.h"

namespace orvanevideo::testkit {

namespace {
const char* reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    default: return "Internal Server Error";
    }
}
} // namespace

struct TestServer::Impl {
    Handler handler;
    QThread thread;
    QObject context;              // moved to `thread`: cross-thread calls land there
    QTcpServer* server = nullptr; // lives on `thread`
    mutable std::mutex mutex;
    std::vector<std::string> targets;
    int connections = 0;

    // Answers each complete request head in the buffer, in order. An unfinished head stays in
    // `pending` until a later readyRead appends the rest, and several heads arriving together are
    // handled in one call.
    void serve(QTcpSocket* socket, QByteArray& pending)
    {
        for (;;) {
            const qsizetype end = pending.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = pending.left(end);
            // Drops the head and its four-byte terminator: for "GET /a HTTP/1.1" end is 15, so 19
            // bytes go.
            pending.remove(0, end + 4);
            const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
            const std::string target = line.size() > 1 ? line[1].toStdString() : std::string();
            {
                // The lock ends before the handler runs, so a handler may call targets() or
                // count() without deadlocking on this non-recursive mutex.
                const std::lock_guard lock(mutex);
                targets.push_back(target);
            }
            const TestReply reply = handler(target);
            if (reply.status == 0) {
                socket->abort();
                return;
            }
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                                reasonOf(reply.status) + "\r\n";
            if (!reply.contentType.empty())
                answer += "Content-Type: " + QByteArray::fromStdString(reply.contentType) + "\r\n";
            // The length tells a keep-alive client where the body ends, since the connection stays
            // open.
            answer += "Content-Length: " + QByteArray::number(qsizetype(reply.body.size())) + "\r\n\r\n";
            answer += QByteArray::fromStdString(reply.body);
            socket->write(answer);
        }
    }
};

TestServer::TestServer(Handler handler) : m_impl(std::make_unique<Impl>())
{
    m_impl->handler = std::move(handler);
    // Must precede the call below, which uses this object's thread to create the server and its
    // sockets where their events are processed.
    m_impl->context.moveToThread(&m_impl->thread);
    m_impl->thread.start();
    quint16 port = 0;
    orvane::qt::runOnUiThreadAndWait(
        &m_impl->context,
        [&] {
            Impl* impl = m_impl.get();
            impl->server = new QTcpServer;
            QObject::connect(impl->server, &QTcpServer::newConnection, impl->server, [impl] {
                while (QTcpSocket* socket = impl->server->nextPendingConnection()) {
                    {
                        const std::lock_guard lock(impl->mutex);
                        ++impl->connections;
                    }
                    // Shared by the copies of the readyRead lambda, so the buffer lives as long as
                    // that connection.
                    auto pending = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [impl, socket, pending] {
                        pending->append(socket->readAll());
                        impl->serve(socket, *pending);
                    });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
            // Port 0 lets the system pick a free one; `port` stays 0 if listening fails, which the
            // check below relies on.
            if (impl->server->listen(QHostAddress::LocalHost, 0))
                port = impl->server->serverPort();
        });
    if (port == 0)
        throw std::runtime_error("test server: cannot listen");
    m_port = std::to_string(port);
}

TestServer::~TestServer()
{
    // The server is deleted on its own thread while the event loop still runs; only then is the
    // loop stopped and joined, before Impl is destroyed.
    orvane::qt::runOnUiThreadAndWait(
        &m_impl->context,
        [impl = m_impl.get()] {
            // Sockets are children of the server: closing it ends every connection.
            delete impl->server;
            impl->server = nullptr;
        });
    m_impl->thread.quit();
    m_impl->thread.wait();
}

std::vector<std::string> TestServer::targets() const
{
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->targets;
}

// Counts exact matches, so a target with a query string differs from the bare path.
int TestServer::count(const std::string& target) const
{
    const std::lock_guard lock(m_impl->mutex);
    return static_cast<int>(std::count(m_impl->targets.begin(), m_impl->targets.end(), target));
}

int TestServer::connections() const
{
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->connections;
}

} // namespace orvanevideo::testkit
