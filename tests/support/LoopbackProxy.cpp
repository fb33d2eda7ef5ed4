/*
 * Relays loopback TCP connections to a target port, with a link that can be silenced or cut, and
 * offers a second listener that accepts but never answers. Each public class passes its calls to a
 * Worker whose server and sockets live on a thread of their own, so they keep working while the
 * test's thread is blocked. Construction, mode changes and teardown go through onThread, which
 * waits for the result; the port is therefore known when a constructor returns, and the mode and
 * buffers need no lock.
 */
#include "LoopbackProxy.h"

#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace scpc::test {

namespace {

// Runs fn on object's thread and waits for it.
template <typename Fn> void onThread(QObject* object, Fn&& fn) {
    // The object's thread must be another one with a running event loop: a blocking call to the
    // caller's own thread would deadlock.
    QMetaObject::invokeMethod(object, std::forward<Fn>(fn), Qt::BlockingQueuedConnection);
}

} // namespace

class LoopbackProxy::Worker : public QObject {
public:
    explicit Worker(quint16 targetPort) : m_target(targetPort) {
        m_thread.start();
        // Has to precede onThread, which would otherwise target the calling thread. The server is
        // then created inside the call so that it belongs to m_thread.
        moveToThread(&m_thread);
        onThread(this, [this] {
            m_server = new QTcpServer(this);
            connect(m_server, &QTcpServer::newConnection, this, &Worker::Accept);
            m_server->listen(QHostAddress::LocalHost);
            m_port = m_server->serverPort();
        });
    }
    ~Worker() override {
        // Sockets and server are taken down on their own thread while its event loop still runs;
        // only then is the thread stopped.
        onThread(this, [this] {
            DropAll();
            delete m_server;
            m_server = nullptr;
        });
        m_thread.quit();
        m_thread.wait();
    }

    quint16 Port() const { return m_port; }

    void SetMode(Mode mode) {
        onThread(this, [this, mode] {
            m_mode = mode;
            if (mode == Mode::Gone) {
                m_server->close();
                DropAll();
            } else if (!m_server->isListening()) {
                // Listens again on the port first obtained, so the address a client was given
                // stays valid after Gone.
                m_server->listen(QHostAddress::LocalHost, m_port);
            }
        });
    }

private:
    void Accept() {
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            auto* upstream = new QTcpSocket(this);
            // An accepted socket starts as a child of the server; moved to the worker, its life is
            // ended by DropAll and not by the server's deletion.
            client->setParent(this);
            m_sockets << client << upstream;
            Pair(client, upstream);
            Pair(upstream, client);
            upstream->connectToHost(QHostAddress::LocalHost, m_target);
        }
    }

    // What from reads goes to to, unless the link is silent; a side that closes closes the other.
    void Pair(QTcpSocket* from, QTcpSocket* to) {
        // Bytes are read in every mode, so what arrives while the link is not forwarding is lost,
        // not delivered later. Bytes for a side still connecting are kept: if the client sends 5
        // bytes before upstream is connected, they wait in m_pending under upstream.
        connect(from, &QTcpSocket::readyRead, this, [this, from, to = QPointer<QTcpSocket>(to)] {
            const QByteArray bytes = from->readAll();
            if (m_mode != Mode::Forward || !to)
                return;
            if (to->state() == QAbstractSocket::ConnectedState)
                to->write(bytes);
            else
                m_pending[to] += bytes;
        });
        // Matters for the upstream side, since an accepted client is already connected. take
        // empties the entry, so waiting bytes are sent at most once.
        connect(from, &QTcpSocket::connected, this, [this, from] {
            const QByteArray waiting = m_pending.take(from);
            if (!waiting.isEmpty() && m_mode == Mode::Forward)
                from->write(waiting);
        });
        connect(from, &QTcpSocket::disconnected, this, [to = QPointer<QTcpSocket>(to)] {
            if (to)
                to->disconnectFromHost();
        });
    }

    void DropAll() {
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets))
            if (socket) {
                // abort closes at once and drops unsent data. It can signal disconnected to the
                // other side's handler right away, so deletion is deferred.
                socket->abort();
                socket->deleteLater();
            }
        m_sockets.clear();
        m_pending.clear();
    }

    QThread m_thread;
    quint16 m_target;
    quint16 m_port = 0;
    QTcpServer* m_server = nullptr;
    Mode m_mode = Mode::Forward;
    QList<QPointer<QTcpSocket>> m_sockets;
    // Keyed by the socket the bytes are to be written to, not the one they came from.
    QHash<QTcpSocket*, QByteArray> m_pending;
};

LoopbackProxy::LoopbackProxy(quint16 targetPort) : m_worker(std::make_unique<Worker>(targetPort)) {}
// Defaulted here because destroying m_worker needs the complete Worker type.
LoopbackProxy::~LoopbackProxy() = default;
quint16 LoopbackProxy::port() const {
    return m_worker->Port();
}
void LoopbackProxy::setMode(Mode mode) {
    m_worker->SetMode(mode);
}

class MuteListener::Worker : public QObject {
public:
    Worker() {
        m_thread.start();
        moveToThread(&m_thread);
        onThread(this, [this] {
            m_server = new QTcpServer(this);
            // Accepted and kept: the peer sees a connection that never says a word.
            connect(m_server, &QTcpServer::newConnection, this, [this] {
                // Input is read and thrown away, so a peer that keeps sending is not held up by
                // full buffers and only misses the answer.
                while (QTcpSocket* socket = m_server->nextPendingConnection())
                    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            });
            m_server->listen(QHostAddress::LocalHost);
            m_port = m_server->serverPort();
        });
    }
    ~Worker() override {
        onThread(this, [this] {
            delete m_server; // its accepted sockets are its children
            m_server = nullptr;
        });
        m_thread.quit();
        m_thread.wait();
    }
    quint16 Port() const { return m_port; }

private:
    QThread m_thread;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
};

MuteListener::MuteListener() : m_worker(std::make_unique<Worker>()) {}
MuteListener::~MuteListener() = default;
quint16 MuteListener::port() const {
    return m_worker->Port();
}

} // namespace scpc::test
