#pragma once

#include "dao/DAO.Connection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace scpc::harness {

// Another station holding a consultation type's catalogue row, as a frozen one would: an attachment of
// its own, a transaction that took the row "with lock" as a reservation does, open until Release or the
// end of scope. The tests' held type and station-load's frozen station.
class TypeHolder {
public:
    TypeHolder(const ConnectionDefinition& where, const QString& personKind, const QString& code)
        : m_name(QStringLiteral("type-holder-%1").arg(++counter())) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
        db.setHostName(where.Server);
        db.setDatabaseName(where.Database);
        db.setUserName(where.UserName);
        db.setPassword(where.Password);
        if (!db.open() || !db.transaction()) {
            m_error = db.lastError().text();
            return;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select str_codigo_scpc, current_connection from tbl_tarifa_consulta_scpc "
                                 "where str_fisico_juridico = :kind and str_codigo_scpc = :code with lock"));
        q.bindValue(QStringLiteral(":kind"), personKind);
        q.bindValue(QStringLiteral(":code"), code);
        m_holding = q.exec() && q.next();
        if (m_holding)
            m_attachment = q.value(1).toLongLong();
        else
            m_error = q.lastError().text();
    }
    // The same, on the database an alias's connection file names.
    TypeHolder(const QString& alias, const QString& personKind, const QString& code)
        : TypeHolder(TConnection::ReadConnectionFile(alias), personKind, code) {}
    TypeHolder(const TypeHolder&) = delete;
    TypeHolder& operator=(const TypeHolder&) = delete;
    ~TypeHolder() {
        Release();
        QSqlDatabase::removeDatabase(m_name);
    }

    // True once the row is held; else Error says why not.
    bool Holding() const { return m_holding; }
    const QString& Error() const { return m_error; }
    // The holder's attachment on the server (its MON$ATTACHMENT_ID).
    qint64 Attachment() const { return m_attachment; }

    void Release() {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen()) {
                db.rollback();
                db.close();
            }
        }
        m_holding = false;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }

    QString m_name;
    bool m_holding = false;
    qint64 m_attachment = 0;
    QString m_error;
};

} // namespace scpc::harness
