#include "dao/DAO.Repeat.h"

#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"
#include "dao/DAO.Services.h"

#include <QSqlRecord>

namespace scpc {

namespace {

// LIKE treats "%" and "_" as wildcards; an entry about "123%" must not block every document that
// starts with "123". The escape character escapes itself too.
QString LiteralLikePrefix(const QString& prefix) {
    QString escaped;
    escaped.reserve(prefix.size() + 8);
    for (const QChar c : prefix) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped + u'%';
}

// A reservation that waited on the type's row while another station reserved: Firebird reports it as an
// update conflict (a deadlock, in its codes); it is no failure, the step starts again.
bool ConcurrentReservation(const ScpcError& error) {
    const QString& text = error.message();
    return text.contains(QStringLiteral("update conflicts with concurrent update"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("deadlock"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("lock conflict"), Qt::CaseInsensitive);
}

// Each try waits only on a reservation that has just been committed by another station; many in a
// row mean a crowd of stations on the same type, and the operator is asked to try again.
constexpr int kReservationAttempts = 200;

} // namespace

SqlStatement ConsultationTypeLockStatement(const QString& personKind, const QString& code) {
    return {QStringLiteral("select c.str_codigo_scpc "
                           "from tbl_tarifa_consulta_scpc c "
                           "where c.str_fisico_juridico = :str_fisico_juridico "
                           "and c.str_codigo_scpc = :str_codigo_scpc "
                           "with lock"),
            {{QStringLiteral("str_fisico_juridico"), personKind}, {QStringLiteral("str_codigo_scpc"), code}}};
}

SqlStatement AuditTrailStatement(const QString& prefix) {
    return {QStringLiteral("select l.id_log, l.dados, l.dh_acao "
                           "from tbl_log_auditoria l "
                           "where l.dados like :dados escape '\\' "
                           "and l.dh_acao between (current_timestamp - 0.0416) and current_timestamp "
                           "order by l.id_log"),
            {{QStringLiteral("dados"), LiteralLikePrefix(prefix)}}};
}

bool ReserveConsultation(const QString& prefix, const QString& personKind, const QString& code,
                         const ReservationEntry& entry, const ReservationRule& rule, const QString& DatabaseName) {
    auto connection = TConnection::CreateConnection(DatabaseName);
    for (int attempt = 1;; ++attempt) {
        bool reserved = false;
        try {
            connection->Transaction([&] {
                // Every reservation of this type takes the same row first. The transaction's snapshot is
                // older than any reservation committed while it waited, and Firebird refuses the lock of
                // a row changed after the snapshot: so whoever holds the lock sees every earlier
                // reservation, and a station that waited starts again below.
                connection->Select(ConsultationTypeLockStatement(personKind, code));
                AuditTrail trail;
                const auto clock = connection->Select(ServerClockStatement());
                if (!clock.isEmpty())
                    trail.Now = RecordColumn(clock.first(), QStringLiteral("DATAHORA")).toDateTime();
                for (const QSqlRecord& row : connection->Select(AuditTrailStatement(prefix)))
                    trail.Entries.append({RecordColumn(row, QStringLiteral("ID_LOG")).toInt(),
                                          RecordText(row, QStringLiteral("DADOS")),
                                          RecordColumn(row, QStringLiteral("DH_ACAO")).toDateTime()});
                if (!rule(trail))
                    return;
                // Drawn while the lock is held, so the entry's key is larger than that of every entry
                // the rule has just seen; on this connection, which saves one to the server.
                const auto key = connection->Select(
                    NextSequentialIdStatement(QStringLiteral("TBL_LOG_AUDITORIA"), QStringLiteral("ID_LOG")));
                if (key.isEmpty() || key.first().value(0).isNull())
                    throw ScpcError(QStringLiteral("O gerador de chaves não devolveu um valor para "
                                                   "TBL_LOG_AUDITORIA.ID_LOG."));
                const int id = key.first().value(0).toInt();
                connection->Execute(AuditLogStatement(id, trail.Now, entry.OperatorCode, entry.Text, entry.Station,
                                                      entry.HistoryCode, entry.AccessGroup));
                reserved = true;
            });
            return reserved;
        } catch (const ScpcError& error) {
            if (!ConcurrentReservation(error))
                throw;
            if (attempt >= kReservationAttempts)
                throw ScpcError(QStringLiteral("Não foi possível reservar a consulta: outras estações estão "
                                               "consultando o mesmo tipo neste momento. Nada foi enviado ao "
                                               "bureau; tente novamente. (%1)")
                                    .arg(error.message()));
        }
    }
}

} // namespace scpc
