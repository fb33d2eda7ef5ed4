#include "dao/DAO.Banks.h"

#include "dao/DAO.Connection.h"

#include <QSqlRecord>

namespace scpc {

namespace {
const QString kBankStatement =
    QStringLiteral("Select b.str_nomebanco from tbl_bancos b where b.str_codigobanco = :str_codigobanco");
// Width of tbl_bancos.str_codigobanco: Firebird refuses a longer parameter with a truncation error, and
// such a code cannot be registered anyway.
constexpr qsizetype kBankCodeWidth = 10;
} // namespace

BankLookup LookUpBank(const QString& code, const QString& DatabaseName) {
    BankLookup result;
    if (code.size() > kBankCodeWidth)
        return result;
    QList<QSqlRecord> rows;
    {
        auto connection = TConnection::CreateConnection(DatabaseName);
        rows = connection->Select(kBankStatement, {{QStringLiteral("str_codigobanco"), code}});
    }
    if (rows.isEmpty())
        return result;
    result.Found = true;
    result.Name = RecordText(rows.first(), QStringLiteral("str_nomebanco"));
    return result;
}

} // namespace scpc
