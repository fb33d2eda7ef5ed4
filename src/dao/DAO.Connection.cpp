#include "dao/DAO.Connection.h"

#include "controller/Platform.h"
#include "controller/ScpcError.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

#include <ibase.h>

namespace scpc {

namespace {

QString databaseError(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        text = driver;
    else if (!driver.isEmpty() && !text.contains(driver))
        text = driver + QStringLiteral(": ") + text;
    return text;
}

// The client's own words when the connection broke under a call (the server stopped, the network
// cut); a statement, commit or transaction that fails so gets what the operator can do about it.
QString withLostConnectionAdvice(const QString& message) {
    static const QStringList lost{QStringLiteral("Error reading data from the connection"),
                                  QStringLiteral("Error writing data to the connection"),
                                  QStringLiteral("connection lost"), QStringLiteral("connection shutdown"),
                                  QStringLiteral("Unable to complete network request")};
    for (const QString& words : lost)
        if (message.contains(words, Qt::CaseInsensitive))
            return message + QStringLiteral(" A conexão com o servidor do banco de dados caiu. Verifique a rede e se "
                                            "o servidor do banco de dados está ligado; depois tente novamente.");
    return message;
}

void bindAll(QSqlQuery& query, const SqlParams& params) {
    for (const auto& [name, value] : params)
        query.bindValue(u':' + name, value);
}

// Every long text of the host's tables is a text BLOB; the driver hands it back as the UTF-8 bytes
// of the attachment's character set, so turn it into text once, here.
void decodeBlobs(QSqlRecord& record) {
    for (int i = 0; i < record.count(); ++i) {
        const QVariant v = record.value(i);
        if (v.typeId() == QMetaType::QByteArray)
            record.setValue(i, QString::fromUtf8(v.toByteArray()));
    }
}

void beginTransaction(QSqlDatabase& db) {
    if (!db.transaction())
        throw ScpcError(withLostConnectionAdvice(
            QStringLiteral("Erro ao iniciar a transação no banco de dados: %1").arg(databaseError(db.lastError()))));
}

// The caller rolls back when this throws.
void commitTransaction(QSqlDatabase& db) {
    if (!db.commit())
        throw ScpcError(withLostConnectionAdvice(
            QStringLiteral("Erro ao gravar no banco de dados: %1").arg(databaseError(db.lastError()))));
}

// Runs fn inside a transaction of its own, committed when it completes; the query object is
// destroyed inside fn's scope, before the commit and long before the connection closes. Inside a
// DbConnection::Transaction the statement belongs to that one instead.
template <typename Fn> auto inTransaction(QSqlDatabase db, Fn&& fn, bool alreadyInOne = false) {
    if (alreadyInOne)
        return fn();
    beginTransaction(db);
    try {
        auto result = fn();
        commitTransaction(db);
        return result;
    } catch (...) {
        db.rollback();
        throw;
    }
}

QString statementError(const QSqlQuery& query) {
    return withLostConnectionAdvice(QStringLiteral("Erro no banco de dados: %1").arg(databaseError(query.lastError())));
}

} // namespace

QVariant RecordColumn(const QSqlRecord& record, const QString& name) {
    const int index = record.indexOf(name);
    if (index < 0)
        throw ScpcError(QStringLiteral("Erro no banco de dados: campo \"%1\" não encontrado").arg(name));
    return record.value(index);
}

QString RecordText(const QSqlRecord& record, const QString& name) {
    return RecordColumn(record, name).toString();
}

DbConnection::DbConnection(const QString& qtConnectionName, DatabaseWaits waits)
    : m_name(qtConnectionName), m_waits(waits), m_thread(std::make_unique<DbThread>()) {}

DbConnection::~DbConnection() {
    // The close is one more exchange with the server: bounded like the rest, and when the thread is
    // left behind with a call the client never ended, the cleanup waits on that thread for it.
    auto close = [name = m_name] {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen()) {
                if (db.driver()->hasFeature(QSqlDriver::Transactions))
                    db.rollback(); // nothing should be pending; never leave it to the close
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    };
    if (!m_thread->Stuck()) {
        try {
            Run(close);
            return;
        } catch (...) {
            // Aborted, or the server gone: what is left is taken down below.
        }
    }
    m_thread->Finish(close);
}

void DbConnection::Abort() {
    if (!m_attachment)
        return;
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = m_attachment;
    // Closes the client's side of a network connection, which ends a call blocked on a silent server;
    // the embedded engine has no such side, and cancels the statement running instead.
    if (fb_cancel_operation(status, &db, fb_cancel_abort))
        fb_cancel_operation(status, &db, fb_cancel_raise);
}

void DbConnection::Run(std::function<void()> task, int extraSeconds, OnQuit onQuit,
                       const std::function<void()>& cancel) {
    const int seconds = m_waits.StatementSeconds;
    m_thread->Run(
        std::move(task), seconds + extraSeconds, [this] { Abort(); },
        QStringLiteral("O servidor do banco de dados não respondeu em %1 segundos e a operação foi "
                       "interrompida. Verifique a rede e se o servidor do banco de dados está ligado; "
                       "depois tente novamente.")
            .arg(seconds + extraSeconds),
        onQuit, cancel);
}

QList<QSqlRecord> DbConnection::Select(const QString& sql, const SqlParams& params) {
    auto rows = std::make_shared<QList<QSqlRecord>>();
    Run([name = m_name, sql, params, rows, inOne = m_inTransaction] {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        *rows = inTransaction(
            db,
            [&] {
                QSqlQuery query(db);
                query.setForwardOnly(true);
                if (!query.prepare(sql))
                    throw ScpcError(statementError(query));
                bindAll(query, params);
                if (!query.exec())
                    throw ScpcError(statementError(query));
                QList<QSqlRecord> found;
                while (query.next()) {
                    QSqlRecord record = query.record();
                    decodeBlobs(record);
                    found.append(record);
                }
                if (query.lastError().isValid())
                    throw ScpcError(statementError(query));
                query.finish();
                return found;
            },
            inOne);
    });
    return std::move(*rows);
}

int DbConnection::Execute(const QString& sql, const SqlParams& params) {
    auto affected = std::make_shared<int>(0);
    Run([name = m_name, sql, params, affected, inOne = m_inTransaction] {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        *affected = inTransaction(
            db,
            [&] {
                QSqlQuery query(db);
                if (!query.prepare(sql))
                    throw ScpcError(statementError(query));
                bindAll(query, params);
                if (!query.exec())
                    throw ScpcError(statementError(query));
                const int changed = query.numRowsAffected();
                query.finish();
                return changed;
            },
            inOne);
    });
    return *affected;
}

void DbConnection::Transaction(const std::function<void()>& body) {
    if (m_inTransaction) {
        body();
        return;
    }
    Run([name = m_name] {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        beginTransaction(db);
    });
    m_inTransaction = true;
    try {
        body();
        Run([name = m_name] {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            commitTransaction(db);
        });
    } catch (...) {
        m_inTransaction = false;
        if (!m_thread->Stuck()) {
            try {
                Run([name = m_name] { QSqlDatabase::database(name, false).rollback(); });
            } catch (...) {
                // The first failure is the one to tell.
            }
        }
        throw;
    }
    m_inTransaction = false;
}

QString TConnection::ConnectionFileName(const QString& alias) {
    // Relative on purpose: the file lives in the process's current directory.
    return QStringLiteral("FDConnectionDefs_") + alias + QStringLiteral(".ini");
}

QString TConnection::DefaultDatabasePath(const QString& alias) {
    return ProgramParentDirectory() + QStringLiteral("BANCO DE DADOS/") + alias + QStringLiteral(".FDB");
}

QString TConnection::DefaultUserName() {
    const QString value = qEnvironmentVariable("SCPC_DEFAULT_DB_USER");
    return value.isEmpty() ? QStringLiteral("SYSDBA") : value;
}

QString TConnection::DefaultPassword() {
    // Firebird's well-known factory password, as installed stores have it; a setting, not a constant.
    const QString value = qEnvironmentVariable("SCPC_DEFAULT_DB_PASSWORD");
    return value.isEmpty() ? QStringLiteral("masterkey") : value;
}

namespace {

// A connection file is a handful of lines; anything this large is not one (and is not read into memory).
constexpr qint64 kMaxConnectionFileBytes = 16 * 1024 * 1024;
// Values quoted in an error message are cut to this many characters: a message box is no place for a
// megabyte read from a broken file.
constexpr qsizetype kMaxShownLength = 120;

// A value as it goes into an error message: control characters made visible, long values cut.
QString shown(const QString& value, qsizetype maxLength = kMaxShownLength) {
    QString text;
    for (const QChar c : value.left(maxLength)) {
        if (c.category() == QChar::Other_Control)
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            text += c;
    }
    if (value.size() > maxLength)
        text += QStringLiteral("… (%1 caracteres)").arg(value.size());
    return text;
}

void checkAlias(const QString& alias) {
    // The alias names a file in the current directory, a section inside it and a database in our
    // folder: a separator would make it point anywhere on the disk, and a line break or a bracket
    // would let it write a section of its own into a new file.
    const bool bad = std::any_of(alias.cbegin(), alias.cend(), [](QChar c) {
        return c == u'/' || c == u'\\' || c == u'[' || c == u']' || c.category() == QChar::Other_Control;
    });
    if (bad)
        throw ScpcError(QStringLiteral("Nome de banco de dados inválido: \"%1\"").arg(shown(alias)));
}

QString absolutePath(const QString& fileName) {
    return QFileInfo(fileName).absoluteFilePath();
}

// The file's text as Windows tools write it: UTF-16 (either byte order) and UTF-8 carry a byte-order
// mark; without one, bytes that are valid UTF-8 are UTF-8 (our own files) and anything else is the
// Windows code page, Windows-1252.
QString decodeConnectionFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252", QStringDecoder::Flag::Stateless);
    if (ansi.isValid())
        return ansi(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

void TConnection::EnsureConnectionFile(const QString& alias) {
    checkAlias(alias);
    const QString fileName = ConnectionFileName(alias);
    if (QFileInfo::exists(fileName))
        return;

    QString text;
    auto line = [&text](const QString& l) { text += l + QStringLiteral("\r\n"); };
    line(QStringLiteral("[FDConnectionDefs.ini]"));
    line(QStringLiteral("Encoding=UTF8"));
    line(QString());
    line(u'[' + alias + u']');
    line(QStringLiteral("Database=") + DefaultDatabasePath(alias));
    line(QStringLiteral("Server=") + ComputerName());
    line(QStringLiteral("User_Name=") + DefaultUserName());
    line(QStringLiteral("Password=") + DefaultPassword());
    line(QStringLiteral("DriverID=FB"));
    line(QStringLiteral("Protocol=TCPIP"));
    if (!alias.startsWith(QStringLiteral("VARUVE"), Qt::CaseSensitive))
        line(QStringLiteral("CharacterSet=WIN1252"));

    QFile file(fileName);
    const auto fail = [&fileName](const QString& reason) {
        return ScpcError(QStringLiteral("Não foi possível criar o arquivo de conexão \"%1\": %2")
                             .arg(shown(absolutePath(fileName)), reason));
    };
    // NewOnly: a file someone else puts there meanwhile is theirs, and is left alone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw fail(file.errorString());
    if (file.write(text.toUtf8()) < 0 || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        file.remove(); // our own half-written file
        throw fail(reason);
    }
    // The password is a secret: keep the new file to its owner.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

ConnectionDefinition TConnection::ReadConnectionFile(const QString& alias) {
    ConnectionDefinition def;
    const QString fileName = ConnectionFileName(alias);
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(fileName, kMaxConnectionFileBytes, bytes, reason))
        throw ScpcError(QStringLiteral("Não foi possível ler o arquivo de conexão \"%1\" (apelido \"%2\"): %3")
                            .arg(shown(absolutePath(fileName)), shown(alias), reason));
    // Read like the Windows profile functions: section and key names without regard to case,
    // blanks around names and values ignored, the first occurrence wins.
    const QStringList lines = decodeConnectionFile(bytes).split(u'\n');
    bool inSection = false;
    QHash<QString, QString> values;
    for (QString l : lines) {
        l = l.trimmed();
        if (l.startsWith(u'[')) {
            const qsizetype end = l.indexOf(u']');
            const QString name = (end < 0 ? l.mid(1) : l.mid(1, end - 1)).trimmed();
            inSection = name.compare(alias.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || l.isEmpty() || l.startsWith(u';'))
            continue;
        const qsizetype eq = l.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = l.left(eq).trimmed().toLower();
        if (!values.contains(key))
            values.insert(key, l.mid(eq + 1).trimmed());
    }
    def.Server = values.value(QStringLiteral("server"));
    def.UserName = values.value(QStringLiteral("user_name"));
    def.Password = values.value(QStringLiteral("password"));
    def.Database = values.value(QStringLiteral("database"));
    return def;
}

void DbConnection::Open(const ConnectionDefinition& def, const QString& alias) {
    auto attachment = std::make_shared<unsigned int>(0);
    auto reason = std::make_shared<QString>();
    const int seconds = m_waits.ConnectSeconds;
    // Qt's Firebird driver hands the client no connect time-out of ours, so the attachment is waited
    // for here; a server that never answers leaves the attempt on the connection's thread until the
    // client gives up on its own, and the operator is told now.
    try {
        m_thread->Run(
            [name = m_name, def, attachment, reason] {
                {
                    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
                    if (!db.isValid())
                        throw ScpcError(QStringLiteral("O driver do Firebird (QIBASE) não está disponível."));
                    db.setHostName(def.Server);
                    db.setDatabaseName(def.Database);
                    db.setUserName(def.UserName);
                    db.setPassword(def.Password);
                    if (!db.open()) {
                        *reason = databaseError(db.lastError());
                        return;
                    }
                    const QVariant handle = db.driver()->handle();
                    if (handle.metaType().sizeOf() == sizeof(unsigned int))
                        std::memcpy(attachment.get(), handle.constData(), sizeof(unsigned int));
                }
            },
            seconds, {}, QString());
    } catch (const DatabaseTimeout&) {
        *reason = QStringLiteral("o servidor não respondeu em %1 segundos").arg(seconds);
    }
    m_attachment = *attachment;
    if (reason->isEmpty())
        return;
    QString text = *reason;
    // The sentence that follows brings its own full stop.
    while (text.endsWith(u'.'))
        text.chop(1);
    const QString target = def.Server.isEmpty() ? def.Database : def.Server + u':' + def.Database;
    // The database layer's text may quote the path again; it is cut like every outside value.
    throw ScpcError(
        QStringLiteral("Não foi possível conectar ao banco de dados \"%1\" (apelido \"%2\", arquivo \"%3\"): %4. "
                       "Verifique se o servidor do banco de dados está ligado e se o arquivo de conexão aponta "
                       "para o banco certo (Server, Database, User_Name, Password); se continuar, avise o "
                       "suporte.")
            .arg(shown(target), shown(alias), shown(absolutePath(TConnection::ConnectionFileName(alias))),
                 shown(text, 4 * kMaxShownLength)));
}

DbConnectionPtr TConnection::CreateConnection(const QString& DataBaseName) {
    EnsureConnectionFile(DataBaseName);
    const ConnectionDefinition def = ReadConnectionFile(DataBaseName);

    static QAtomicInteger<quint64> counter;
    const QString name = QStringLiteral("scpc-%1").arg(++counter);
    // The handle owns the registration from here on and removes it on every path.
    std::unique_ptr<DbConnection> handle(new DbConnection(name, CurrentDatabaseWaits()));
    handle->Open(def, DataBaseName);
    return handle;
}

} // namespace scpc
