#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace scpc::harness {

class TestDb;

// One request as the sandbox logged it.
struct LoggedRequest {
    QString channel;
    QString method;
    QString path;
    QList<QPair<QString, QString>> headers;
    QByteArray body;
    QStringList faults;
    QString answer;
    // The first header of that name, letter case ignored; a null text when there is none.
    QString header(const QString& name) const;
    int headerCount(const QString& name) const;
};

// The bureau sandbox program, started for one test or benchmark on free loopback ports with its own
// log and fault switches file, and ended when the object goes (or with this process, however it ends).
class BureauSandbox {
public:
    // Benchmarks start it without the request log and the fault switches file: the sandbox would write
    // and read a file for every request, time that belongs to neither side being compared.
    enum class Bookkeeping { On, Off };

    explicit BureauSandbox(const QStringList& extraArguments = {}, Bookkeeping bookkeeping = Bookkeeping::On);
    ~BureauSandbox();
    BureauSandbox(const BureauSandbox&) = delete;
    BureauSandbox& operator=(const BureauSandbox&) = delete;

    // The port a listener announced ("http"), 0 when it announced none.
    quint16 port(const QString& listener) const { return m_ports.value(listener); }
    QString xmlAddress() const;
    // Points the database's XML service address (configuration 1077) at this sandbox.
    void PointXmlAddress(const TestDb& db) const;
    void PointXmlAddress(const QString& databasePath) const;

    // The socket service's listeners: "tcp" answers in one line, "tcp-block" in blocks.
    quint16 socketPort(bool blocks = false) const { return port(blocks ? QStringLiteral("tcp-block") : QStringLiteral("tcp")); }
    // Points the database's socket service (configuration 128 host, 129 port text) at this sandbox.
    void PointSocket(const TestDb& db, bool blocks = false) const;
    void PointSocket(const QString& databasePath, bool blocks = false) const;

    // Replaces the fault switches in force from the next request on; none clears them. The request log
    // and the switches need Bookkeeping::On.
    void SetFaults(const QStringList& switches = {}) const;
    QList<LoggedRequest> Requests() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QMap<QString, quint16> m_ports;
};

// Sets a configuration value of the database (the row is created when missing).
void SetConfigText(const TestDb& db, int code, const QString& text);
void SetConfigText(const QString& databasePath, int code, const QString& text);
void RemoveConfig(const TestDb& db, int code);

} // namespace scpc::harness
