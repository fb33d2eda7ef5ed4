#pragma once

#include <QtGlobal>

#include <memory>

namespace scpc::test {

// A TCP hop on loopback between the module and a server (the Firebird server on 127.0.0.1), on a thread
// of its own so that it keeps forwarding while the test's thread is blocked. It plays the network's
// failures the module must survive: a link that goes silent (the connections stay open and everything
// sent either way is dropped, as behind a firewall that drops packets) and a server that went away
// (every connection closed, new ones refused).
class LoopbackProxy {
public:
    enum class Mode { Forward, Silent, Gone };

    explicit LoopbackProxy(quint16 targetPort);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    // The port the module connects to instead of the server's.
    quint16 port() const;
    // Takes effect at once, for the connections open and for the next ones.
    void setMode(Mode mode);

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

// A listening socket that accepts every connection and never answers nor closes it: a server address
// where something else listens, or a server hung before its first word.
class MuteListener {
public:
    MuteListener();
    ~MuteListener();
    MuteListener(const MuteListener&) = delete;
    MuteListener& operator=(const MuteListener&) = delete;
    quint16 port() const;

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace scpc::test
