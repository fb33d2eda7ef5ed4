#pragma once

#include "dao/DAO.Connection.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtGlobal>

namespace scpc::test {

// Another station holding a consultation type's catalogue row, as a frozen one would: an attachment of
// its own, a transaction that took the row "with lock" and stays open until Release or the end of scope.
class TypeHolder {
public:
    TypeHolder(const QString& alias, const QString& personKind, const QString& code)
        : m_name(QStringLiteral("type-holder-%1").arg(++counter())) {
        const ConnectionDefinition def = TConnection::ReadConnectionFile(alias);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
        db.setHostName(def.Server);
        db.setDatabaseName(def.Database);
        db.setUserName(def.UserName);
        db.setPassword(def.Password);
        if (!db.open() || !db.transaction())
            return;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select str_codigo_scpc from tbl_tarifa_consulta_scpc where str_fisico_juridico = "
                                 ":kind and str_codigo_scpc = :code with lock"));
        q.bindValue(QStringLiteral(":kind"), personKind);
        q.bindValue(QStringLiteral(":code"), code);
        m_holding = q.exec() && q.next();
    }
    TypeHolder(const TypeHolder&) = delete;
    TypeHolder& operator=(const TypeHolder&) = delete;
    ~TypeHolder() {
        Release();
        QSqlDatabase::removeDatabase(m_name);
    }

    // True once the row is held.
    bool Holding() const { return m_holding; }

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
};

// An environment variable set for a scope, put back as it was afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name)) {
        qputenv(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace scpc::test
