/*
 * Opens a named QIBASE connection per call, runs the given statements in order, each in its own
 * transaction, and collects the first value of each. The three public functions differ only in
 * whether statements without parameters are prepared and in what they do with the collected
 * values.
 */
#include "harness/DirectSql.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace scpc::harness {

namespace {

// prepared: every statement goes through prepare() and binding, as the module's own statements do.
// Otherwise a statement without parameters is handed to the driver as it stands, so a test's literal
// text with a colon in it is never taken for a placeholder.
QList<QVariant> run(const QString& databasePath, const QList<SqlStatement>& statements, bool prepared) {
    // Qt keeps connections by name for the whole process, so a counter gives each call a name of
    // its own, even from several threads.
    static QAtomicInteger<int> connections;
    const QString name = QStringLiteral("direct-%1").arg(connections.fetchAndAddRelaxed(1));
    QList<QVariant> firsts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(databasePath);
        db.setUserName(QStringLiteral("SYSDBA"));
        if (!db.open())
            qFatal("direct: cannot open %s: %s", qPrintable(databasePath), qPrintable(db.lastError().text()));
        for (const SqlStatement& s : statements) {
            QVariant first;
            db.transaction();
            {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                bool done = false;
                if (prepared || !s.params.isEmpty()) {
                    if (!q.prepare(s.sql))
                        qFatal("direct: %s\n%s", qPrintable(q.lastError().text()), qPrintable(s.sql));
                    // Parameter names come without the colon: "code" is bound to :code in the
                    // text.
                    for (const auto& [param, value] : s.params)
                        q.bindValue(u':' + param, value);
                    done = q.exec();
                } else {
                    done = q.exec(s.sql);
                }
                if (!done)
                    qFatal("direct: %s\n%s", qPrintable(q.lastError().text()), qPrintable(s.sql));
                // Stays a null value when there is no row, so the result at index i still belongs
                // to statement i.
                if (q.isSelect() && q.next())
                    first = q.value(0);
                // Fetches the remaining rows too: a select of three rows is read to its end
                // although only the first value is kept.
                while (q.isSelect() && q.next()) {
                }
                q.finish();
            }
            db.commit();
            firsts.append(first);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return firsts;
}

} // namespace

QList<QVariant> RunDirect(const QString& databasePath, const QList<SqlStatement>& statements) {
    return run(databasePath, statements, true);
}

void DirectExec(const QString& databasePath, const QString& sql, const SqlParams& params) {
    run(databasePath, {{sql, params}}, false);
}

QVariant DirectScalar(const QString& databasePath, const QString& sql, const SqlParams& params) {
    // One statement gives exactly one entry, so first() has something to return even when no row
    // was found.
    return run(databasePath, {{sql, params}}, false).first();
}

} // namespace scpc::harness
