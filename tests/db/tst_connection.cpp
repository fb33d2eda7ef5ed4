// The connection-definition file and the connection handle, against real databases.
#include "FirebirdServer.h"
#include "LoopbackProxy.h"
#include "ScopedEnvironment.h"
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Connection.h"
#include "dao/DAO.Services.h"
#include "harness/TestDb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

// Lets the mode travel in a QVariant, which test data columns and QFETCH need. The macro has to
// stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(scpc::test::LoopbackProxy::Mode)

namespace {
// Opens without text translation, so line ends are compared as the bytes on disk. A file that
// cannot be opened gives an empty array, which fails against any expected content that is not
// empty.
QByteArray readFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A test database served by the Firebird server on loopback, reached through host:port.
bool serveThrough(TestDb& db, const QString& hostAndPort) {
    // An empty host means that no server was started for this run. The function then returns false
    // before it writes anything, and the callers skip their test.
    const ServerInfo server = FirebirdServer();
    if (server.host.isEmpty())
        return false;
    // The watchdog looks through the embedded engine, which would take the file away from the server.
    db.setStatementLimit(24 * 3600);
    // The file names the address passed in, normally that of a proxy, and not the server's own, so
    // the test can interrupt the traffic. User and password are those of the real server.
    WriteConnectionFile(db.alias(), hostAndPort, db.databasePath(), QStringLiteral("SYSDBA"), server.password);
    return true;
}

// Runs body with the current directory set to dir, and restores it afterwards.
template <typename F> void inDirectory(const QString& dir, F&& body) {
    // The connection file is named relative to the current directory, so this decides where it is
    // created and looked for. The directory belongs to the whole process. A failed QVERIFY or
    // QCOMPARE in the body returns from the lambda alone; whatever follows the call in the test
    // would still run.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir);
    try {
        body();
    } catch (...) {
        // Goes back before rethrowing, so that a body that throws does not leave later tests in a
        // temporary folder that is about to be deleted.
        QDir::setCurrent(previous);
        throw;
    }
    QDir::setCurrent(previous);
}
} // namespace

// Most tests write or provoke an FDConnectionDefs_<alias>.ini, open a connection by alias and
// check the ScpcError text or the data. Connection handles are released by scope, and several
// tests count the connections registered with Qt afterwards, so a handle kept alive in one test
// would disturb another. The tests at the end that need a real server skip themselves when there
// is none.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    // Qt calls this after each test function and data row, also after a failure. Without it the
    // password set in one test would turn up in the files that others expect to hold the built-in
    // one.
    void cleanup() {
        qunsetenv("SCPC_DEFAULT_DB_PASSWORD");
    }

    void newFileHasTheDefaults_data() {
        QTest::addColumn<QString>("alias");
        // Tells whether the new file should end with the CharacterSet line. An alias that starts
        // with VARUVE goes without it; the prefix is compared with case, so varuve01 keeps the
        // line.
        QTest::addColumn<bool>("characterSet");
        QTest::newRow("plain alias") << "LOJA" << true;
        QTest::newRow("VARUVE prefix") << "VARUVE01" << false;
        QTest::newRow("varuve in lower case") << "varuve01" << true;
        QTest::newRow("VARUV is too short") << "VARUV" << true;
        // An empty alias is accepted: the file is then FDConnectionDefs_.ini, its section is []
        // and the database file is named just .FDB.
        QTest::newRow("empty alias") << "" << true;
    }
    void newFileHasTheDefaults() {
        QFETCH(QString, alias);
        QFETCH(bool, characterSet);
        QTemporaryDir dir;
        // Fixes the program folder so that the expected path does not depend on where the test
        // binary lies. The database folder is a sibling of Bin: the last part of the path is
        // dropped and BANCO DE DADOS takes its place.
        const ScopedProgramDirectory programDir(QStringLiteral("/opt/Tavrino/Bin"));
        inDirectory(dir.path(), [&] {
            TConnection::EnsureConnectionFile(alias);
            // Spelled out byte by byte, because key order, the blank line and the CRLF ends are
            // all part of what is checked.
            QByteArray expected = "[FDConnectionDefs.ini]\r\nEncoding=UTF8\r\n\r\n[" + alias.toUtf8() +
                                  "]\r\nDatabase=/opt/Tavrino/BANCO DE DADOS/" + alias.toUtf8() +
                                  ".FDB\r\nServer=" + ComputerName().toUtf8() +
                                  "\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\nDriverID=FB\r\nProtocol=TCPIP\r\n";
            if (characterSet)
                expected += "CharacterSet=WIN1252\r\n";
            QCOMPARE(readFile(QStringLiteral("FDConnectionDefs_%1.ini").arg(alias)), expected);

            // Reads the file back through the program's own reader, so writer and reader are shown
            // to agree, for the empty alias as well.
            const ConnectionDefinition def = TConnection::ReadConnectionFile(alias);
            QCOMPARE(def.Server, ComputerName());
            QCOMPARE(def.Database, QStringLiteral("/opt/Tavrino/BANCO DE DADOS/%1.FDB").arg(alias));
            QCOMPARE(def.UserName, QStringLiteral("SYSDBA"));
            QCOMPARE(def.Password, QStringLiteral("masterkey"));
        });
    }

    void passwordComesFromTheSetting() {
        QTemporaryDir dir;
        // Must be set before the file is created, since the password is written into it at that
        // moment. cleanup() removes the setting again.
        qputenv("SCPC_DEFAULT_DB_PASSWORD", "outra-senha");
        inDirectory(dir.path(), [&] {
            TConnection::EnsureConnectionFile(QStringLiteral("X"));
            QCOMPARE(TConnection::ReadConnectionFile(QStringLiteral("X")).Password, QStringLiteral("outra-senha"));
            // The file holds the password in plain text, so other users of the machine must not be
            // able to read it.
            QVERIFY(!(QFile(QStringLiteral("FDConnectionDefs_X.ini")).permissions() & QFileDevice::ReadOther));
        });
    }

    void existingFileIsUsedAndLeftAlone() {
        TestDb db(QStringLiteral("LOJA"));
        // A file written by hand, with keys in another order and case, and no CharacterSet.
        const QByteArray content =
            "[loja]\r\nserver=\r\nDATABASE = " + db.databasePath().toUtf8() + "\r\nUser_Name=SYSDBA\r\nPassword=x\r\n";
        // The section is [loja] while the alias is LOJA, and one key has blanks around its equals
        // sign. The connection below opens only if names are matched without regard to case and
        // the blanks are dropped.
        QFile f(QStringLiteral("FDConnectionDefs_LOJA.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();

        auto connection = TConnection::CreateConnection(QStringLiteral("LOJA"));
        QCOMPARE(connection->Select(QStringLiteral("select count(*) from rdb$database")).first().value(0).toInt(), 1);
        // Opening must not rewrite or complete an existing file, not even to add the missing
        // CharacterSet.
        QCOMPARE(readFile(QStringLiteral("FDConnectionDefs_LOJA.ini")), content);
    }

    void badAliasesAreRefused_data() {
        QTest::addColumn<QString>("alias");
        // The alias becomes part of a file name, so a separator would place the connection file in
        // another folder.
        QTest::newRow("slash") << "../etc/x";
        QTest::newRow("backslash") << "..\\x";
        // The alias is also written between brackets as the section name. With line breaks in it,
        // the text after them would be read as further sections and keys.
        QTest::newRow("line break starts a section of its own") << "LOJA\r\n[OUTRA]\r\nServer=invasor";
        QTest::newRow("line feed") << "LOJA\nPassword=x";
        QTest::newRow("opening bracket") << "LOJA[1";
        QTest::newRow("closing bracket") << "LOJA]";
        QTest::newRow("tab") << "LO\tJA";
        // Built from a QChar, because a plain C string would end at the NUL and the test would see
        // an ordinary LOJA.
        QTest::newRow("NUL") << QStringLiteral("LOJA") + QChar(0);
        QTest::newRow("DEL") << "LOJA\x7f";
        QTest::newRow("C1 control") << QStringLiteral("LOJA\u0085");
    }
    void badAliasesAreRefused() {
        QFETCH(QString, alias);
        QTemporaryDir dir;
        inDirectory(dir.path(), [&] {
            try {
                TConnection::CreateConnection(alias);
                // Reached when nothing was thrown. QFAIL records the failure and returns from the
                // lambda; it does not throw, so the handler below does not catch it.
                QFAIL("the alias should have been refused");
            } catch (const ScpcError& e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("Nome de banco de dados inválido: ")),
                         qPrintable(e.message()));
                // Shown, but never as raw control characters.
                QVERIFY2(std::none_of(e.message().cbegin(), e.message().cend(),
                                      [](QChar c) { return c.category() == QChar::Other_Control; }),
                         qPrintable(e.message()));
            }
            // The refusal has to come before the file is created, so the folder is still empty.
            QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        });
    }

    void fileEncodingsAsWindowsToolsWriteThem_data() {
        QTest::addColumn<QByteArray>("encoding"); // empty: UTF-8 without a mark
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("UTF-8") << QByteArray() << QByteArray();
        QTest::newRow("UTF-8 with mark") << QByteArray() << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("UTF-16 little endian with mark") << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16 big endian with mark") << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF");
        // Has no mark and must be told from UTF-8 by its bytes: the ã of Lojão is the single byte
        // E3 followed by a plain o, which is not a valid UTF-8 sequence.
        QTest::newRow("Windows-1252") << QByteArray("windows-1252") << QByteArray();
    }
    void fileEncodingsAsWindowsToolsWriteThem() {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, mark);
        // The text says Encoding=UTF8 in every data row, also when the bytes are UTF-16 or
        // Windows-1252, so that line cannot be used to choose the decoder. The euro sign separates
        // Windows-1252, where it is byte 80, from Latin-1, which does not have it.
        const QString text = QStringLiteral("[FDConnectionDefs.ini]\r\nEncoding=UTF8\r\n\r\n[Lojão]\r\n"
                                            "Database=C:\\Sistemas\\BANCO DE DADOS\\Lojão Conceição.FDB\r\n"
                                            "Server=SERVIDOR\r\nUser_Name=SYSDBA\r\nPassword=señha€\r\n");
        QByteArray bytes = mark;
        if (encoding.isEmpty()) {
            bytes += text.toUtf8();
        } else {
            // The encoder adds no mark by default, so the one put in front by hand is the only
            // one. Whether an encoding is known by name depends on how Qt was built, hence the
            // validity check.
            QStringEncoder encoder(encoding.constData());
            QVERIFY(encoder.isValid());
            bytes += QByteArray(encoder(text));
        }
        QTemporaryDir dir;
        inDirectory(dir.path(), [&] {
            QFile f(QStringLiteral("FDConnectionDefs_Lojão.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            const ConnectionDefinition def = TConnection::ReadConnectionFile(QStringLiteral("Lojão"));
            QCOMPARE(def.Database, QStringLiteral("C:\\Sistemas\\BANCO DE DADOS\\Lojão Conceição.FDB"));
            QCOMPARE(def.Server, QStringLiteral("SERVIDOR"));
            QCOMPARE(def.Password, QStringLiteral("señha€"));
        });
    }

    void nonRegularFileIsRefusedWithoutWaiting() {
        QTemporaryDir dir;
        inDirectory(dir.path(), [&] {
            QVERIFY(::mkfifo("FDConnectionDefs_FILA.ini", 0600) == 0);
            // Were the FIFO opened for reading, nothing would ever come: a writer that shows up after a
            // while ends such a wait, so a regression fails here instead of hanging the run.
            std::atomic<bool> done{false};
            // Sleeps in steps of 100 ms, at most 100 times, so it steps in after about 10 seconds
            // unless the test is done sooner. Opening the write end without blocking fails at once
            // while nobody reads, so this thread cannot get stuck itself; opening and closing it
            // gives a waiting reader its end of file.
            std::thread unblock([&done] {
                for (int i = 0; i < 100 && !done; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                while (!done) {
                    const int fd = ::open("FDConnectionDefs_FILA.ini", O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            });
            // Stays empty if nothing is thrown, which then fails the checks below. They come after
            // the join for a reason: a failed check returns, and destroying a thread that was not
            // joined ends the whole process.
            QString message;
            try {
                TConnection::CreateConnection(QStringLiteral("FILA"));
            } catch (const ScpcError& e) {
                message = e.message();
            }
            done = true;
            unblock.join();
            QVERIFY2(message.startsWith(QStringLiteral("Não foi possível ler o arquivo de conexão")),
                     qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("não é um arquivo comum")), qPrintable(message));
            QVERIFY2(message.contains(QDir(dir.path()).filePath(QStringLiteral("FDConnectionDefs_FILA.ini"))),
                     qPrintable(message));
        });
    }

    void connectErrorNamesAliasAndFileAndCutsLongValues() {
        QTemporaryDir dir;
        inDirectory(dir.path(), [&] {
            // A path of more than a million characters. The message must still begin with the
            // recognisable part of it, yet stay below 2000 characters in all.
            const QString huge = QStringLiteral("/nao/existe/") + QString(1024 * 1024, u'x') + QStringLiteral(".FDB");
            WriteConnectionFile(QStringLiteral("GRANDE"), QString(), huge);
            try {
                TConnection::CreateConnection(QStringLiteral("GRANDE"));
                QFAIL("the connection should have failed");
            } catch (const ScpcError& e) {
                const QString& m = e.message();
                // On failure just the first 300 characters are printed, so a message that was not
                // cut does not flood the test log.
                QVERIFY2(m.startsWith(QStringLiteral("Não foi possível conectar ao banco de dados \"/nao/existe/xxx")),
                         qPrintable(m.left(300)));
                QVERIFY2(m.contains(QStringLiteral("\"GRANDE\"")), qPrintable(m.left(300)));
                QVERIFY2(m.contains(QDir(dir.path()).filePath(QStringLiteral("FDConnectionDefs_GRANDE.ini"))),
                         qPrintable(m.left(300)));
                QVERIFY2(m.size() < 2000, qPrintable(QString::number(m.size())));
            }
        });
    }

    void failuresCarryAClearMessage_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("expected");
        QTest::newRow("database file missing") << ""
                                               << "/nao/existe/BANCO.FDB"
                                               << "/nao/existe/BANCO.FDB";
        // The form is host/port. The server address has to appear in the message, so that a user
        // can see which machine was tried.
        QTest::newRow("server unreachable") << "127.0.0.1/1"
                                            << "/tmp/x.fdb"
                                            << "127.0.0.1/1";
        // There is no path or server to name here, so the expected text is just the general
        // opening of the message.
        QTest::newRow("database key missing") << ""
                                              << ""
                                              << "Não foi possível conectar";
    }
    void failuresCarryAClearMessage() {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        inDirectory(dir.path(), [&] {
            WriteConnectionFile(QStringLiteral("X"), server, database);
            try {
                TConnection::CreateConnection(QStringLiteral("X"));
                QFAIL("the connection should have failed");
            } catch (const ScpcError& e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("Não foi possível conectar ao banco de dados")),
                         qPrintable(e.message()));
                QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
            }
            // A failed attempt must take its entry out of Qt's list of connections too; otherwise
            // each retry would leave one behind.
            QVERIFY(QSqlDatabase::connectionNames().isEmpty());
        });
    }

    void unwritableFolderGivesTheWriteError() {
        // Not even root may create files in /proc.
        inDirectory(QStringLiteral("/proc"), [&] {
            try {
                // The alias has no file yet, so CreateConnection first tries to write one with the
                // defaults, and that error reaches the caller.
                TConnection::CreateConnection(QStringLiteral("SEMARQUIVO"));
                QFAIL("creating the connection file should have failed");
            } catch (const ScpcError& e) {
                QVERIFY2(e.message().contains(QStringLiteral("Não foi possível criar o arquivo de conexão")),
                         qPrintable(e.message()));
            }
        });
    }

    void handlesAreIndependentAndReleased() {
        TestDb db;
        {
            auto first = TConnection::CreateConnection(db.alias());
            auto second = TConnection::CreateConnection(db.alias());
            // Two handles for one alias are two separate Qt connections, so closing the first
            // cannot close the second under its user.
            QCOMPARE(QSqlDatabase::connectionNames().size(), 2);
            first.reset();
            QCOMPARE(QSqlDatabase::connectionNames().size(), 1);
            QCOMPARE(second->Select(QStringLiteral("select 1 from rdb$database")).size(), 1);
        }
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());

        // Released also when the operation fails half-way.
        try {
            auto connection = TConnection::CreateConnection(db.alias());
            connection->Select(QStringLiteral("select * from tabela_que_nao_existe"));
            QFAIL("the statement should have failed");
        } catch (const ScpcError& e) {
            // Firebird turns unquoted names into upper case, so the table appears in the message
            // that way although the statement has it in lower case.
            QVERIFY(e.message().contains(QStringLiteral("TABELA_QUE_NAO_EXISTE")));
        }
        // The handle was local to the try block and was destroyed when the exception left it,
        // which is what empties the list here.
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    }

    void statementsAreCommittedWhenTheyComplete() {
        TestDb db;
        // The key generator writes; a second connection must neither wait on it nor miss the audit row.
        auto holder = TConnection::CreateConnection(db.alias());
        const int first = NextSequentialId(QStringLiteral("TBL_LOG_AUDITORIA"), QStringLiteral("ID_LOG"), db.alias());
        // Runs on the handle that stays open to the end of the test. The read at the end uses
        // another connection, so it finds the new text only if this statement was committed on
        // completion and not when the handle closes.
        holder->Execute(QStringLiteral("update TBL_CONFIGURACAO set STR_RESPOTA = :v where N_CODIGOCONFIGURACAO = 126"),
                        {{QStringLiteral("v"), QStringLiteral("Ação 126 – ç")}});
        const int second = NextSequentialId(QStringLiteral("TBL_LOG_AUDITORIA"), QStringLiteral("ID_LOG"), db.alias());
        // The second number must be higher even though another connection has written in between.
        QVERIFY(second > first);
        QCOMPARE(ReadConfigText(126, db.alias()), QStringLiteral("Ação 126 – ç"));
    }

    void aLockHeldByAnUncommittedStatementEndsInAnError() {
        TestDb db;
        // The update below meets the row lock held by the other attachment. This limit of 2
        // seconds ends it, instead of leaving the test waiting for a commit that does not come.
        db.setStatementLimit(2);
        // Another attachment keeps a change to the row uncommitted, as a statement left open would.
        const QString holderName = QStringLiteral("holder");
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), holderName);
            holder.setDatabaseName(db.databasePath());
            holder.setUserName(QStringLiteral("SYSDBA"));
            QVERIFY(holder.open());
            // Without an explicit transaction the driver would commit the update at once and no
            // lock would be left.
            QVERIFY(holder.transaction());
            QSqlQuery hold(holder);
            QVERIFY(hold.exec(
                QStringLiteral("update TBL_CONFIGURACAO set STR_RESPOTA = 'a' where N_CODIGOCONFIGURACAO = 126")));
        }
        QString message;
        try {
            // The handle is a temporary that lives to the end of this full expression, so it is
            // open while Execute runs and gone before the holder is cleaned up.
            TConnection::CreateConnection(db.alias())
                ->Execute(
                    QStringLiteral("update TBL_CONFIGURACAO set STR_RESPOTA = 'b' where N_CODIGOCONFIGURACAO = 126"));
        } catch (const ScpcError& e) {
            message = e.message();
        }
        {
            // Fetches the open connection by name; false keeps Qt from opening it again. The inner
            // blocks make sure that no copy of it is left when removeDatabase is called, as Qt
            // requires, and the checks wait until after that.
            QSqlDatabase holder = QSqlDatabase::database(holderName, false);
            holder.rollback();
            holder.close();
        }
        QSqlDatabase::removeDatabase(holderName);
        QVERIFY2(message.startsWith(QStringLiteral("Erro no banco de dados: ")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("cancelled")), qPrintable(message));
    }

    void portugueseTextRoundTrips() {
        TestDb db;
        // The text is 41 characters long and left(40) cuts the last one, so the stored value ends
        // in ç. The dash and the accents lie outside ASCII, and the apostrophe passes as a bound
        // value, so it needs no escaping.
        const QString text = QStringLiteral("Açúcar, pão e feijão — São João d'Aliança");
        auto connection = TConnection::CreateConnection(db.alias());
        connection->Execute(
            QStringLiteral("update TBL_CONFIGURACAO set STR_RESPOTA = :t where N_CODIGOCONFIGURACAO = 128"),
            {{QStringLiteral("t"), text.left(40)}});
        QCOMPARE(ReadConfigText(128, db.alias()), text.left(40));
        // The same bytes as the host sees them: stored in WIN1252, read back through another attachment.
        QCOMPARE(db.scalar(QStringLiteral("select STR_RESPOTA from TBL_CONFIGURACAO where N_CODIGOCONFIGURACAO = 128"))
                     .toString(),
                 text.left(40));
    }

    // The waits are settings; a value outside 1 to 3600 seconds (none, zero, a typo) keeps the default
    // rather than waiting for ever or not at all.
    void databaseWaitsComeFromTheSettings_data() {
        QTest::addColumn<QByteArray>("connect");
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<int>("connectSeconds");
        QTest::addColumn<int>("statementSeconds");
        QTest::newRow("empty") << QByteArray() << QByteArray() << 10 << 30;
        // Blanks around the number are ignored: " 5 " gives 5. The two settings are read
        // separately, each with its own default.
        QTest::newRow("set, with blanks") << QByteArray(" 5 ") << QByteArray("120") << 5 << 120;
        QTest::newRow("zero") << QByteArray("0") << QByteArray("0") << 10 << 30;
        QTest::newRow("negative") << QByteArray("-1") << QByteArray("-30") << 10 << 30;
        // 3601 is the first value past the upper limit. It gives the default of 10 seconds and is
        // not lowered to 3600.
        QTest::newRow("beyond an hour") << QByteArray("3601") << QByteArray("86400") << 10 << 30;
        // The whole text must be a number: "10s" is not read as 10. For the connect wait the
        // default happens to be 10 as well, so it is the statement value that really shows the
        // fallback here.
        QTest::newRow("not a number") << QByteArray("10s") << QByteArray("trinta") << 10 << 30;
    }
    void databaseWaitsComeFromTheSettings() {
        QFETCH(QByteArray, connect);
        QFETCH(QByteArray, statement);
        QFETCH(int, connectSeconds);
        QFETCH(int, statementSeconds);
        const ScopedEnvironment connectWait("SCPC_DB_CONNECT_SECONDS", connect);
        const ScopedEnvironment statementWait("SCPC_DB_STATEMENT_SECONDS", statement);
        QCOMPARE(CurrentDatabaseWaits().ConnectSeconds, connectSeconds);
        QCOMPARE(CurrentDatabaseWaits().StatementSeconds, statementSeconds);
        {
            // The health check's own wait replaces both while it runs.
            const ScopedDatabaseWaits healthCheck({7, 7});
            QCOMPARE(CurrentDatabaseWaits().ConnectSeconds, 7);
            QCOMPARE(CurrentDatabaseWaits().StatementSeconds, 7);
        }
        // After the inner block the values from the settings apply again, which shows that the
        // override ends with its scope.
        QCOMPARE(CurrentDatabaseWaits().ConnectSeconds, connectSeconds);
    }

    // The server lost while a connection is open (the link gone silent, or the server gone): the
    // statement ends within the statement wait with a message that says what to do, the handle closes
    // without hanging, and the next connection works once the server is back.
    void lostServerEndsTheStatementInBoundedTime_data() {
        // The two ways to lose the server need different messages: a silent link is noticed when
        // the wait runs out, a closed one through the broken connection itself.
        QTest::addColumn<LoopbackProxy::Mode>("lost");
        QTest::addColumn<QString>("says");
        QTest::newRow("link silent") << LoopbackProxy::Mode::Silent
                                     << "O servidor do banco de dados não respondeu em 2 segundos";
        QTest::newRow("server gone") << LoopbackProxy::Mode::Gone << "A conexão com o servidor do banco de dados caiu";
    }
    void lostServerEndsTheStatementInBoundedTime() {
        QFETCH(LoopbackProxy::Mode, lost);
        QFETCH(QString, says);
        TestDb db(QStringLiteral("SERVIDOR"));
        // 3050 is Firebird's standard port, to which the proxy forwards. The program connects to
        // proxy.port() instead, so the link can be cut without touching the server.
        LoopbackProxy proxy(3050);
        if (!serveThrough(db, QStringLiteral("127.0.0.1/%1").arg(proxy.port())))
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        // The same 2 seconds appear in the text expected for the silent link; change both
        // together.
        const ScopedEnvironment statementWait("SCPC_DB_STATEMENT_SECONDS", "2");
        const ScopedEnvironment connectWait("SCPC_DB_CONNECT_SECONDS", "2");

        QElapsedTimer elapsed;
        elapsed.start();
        {
            auto connection = TConnection::CreateConnection(db.alias());
            QCOMPARE(connection->Select(QStringLiteral("select count(*) from rdb$database")).first().value(0).toInt(),
                     1);
            // Switched after a query has gone through, so the loss hits a connection that is known
            // to work, not the attempt to connect.
            proxy.setMode(lost);
            QString message;
            try {
                connection->Execute(QStringLiteral("update tbl_retornoconsultasserasa set str_processado = 'S'"));
            } catch (const ScpcError& error) {
                message = error.message();
            }
            QVERIFY2(message.contains(says), qPrintable(message));
            QVERIFY(message.contains(QStringLiteral("Verifique a rede")));
            // Where it used to wait for ever: the statement's 2 s, the abort's moment, the close's.
            QVERIFY2(elapsed.elapsed() < 15000, qPrintable(QString::number(elapsed.elapsed())));
            // Broken once, it does not wait again.
            QVERIFY_THROWS_EXCEPTION(ScpcError, connection->Select(QStringLiteral("select 1 from rdb$database")));
        }
        // Measured after the handle has gone out of scope, so it also covers closing it, which
        // talks to the lost server once more. The extra 5 seconds over the limit above are for
        // that.
        QVERIFY2(elapsed.elapsed() < 20000, qPrintable(QString::number(elapsed.elapsed())));

        // The proxy is the same and forwards again. The new handle must work although the earlier
        // one was broken, so nothing of the failure may be kept per alias.
        proxy.setMode(LoopbackProxy::Mode::Forward);
        auto again = TConnection::CreateConnection(db.alias());
        QCOMPARE(again->Select(QStringLiteral("select count(*) from rdb$database")).first().value(0).toInt(), 1);
    }

    // A server address where something accepts the connection and never answers: the connection is
    // given up after the connect wait, with the reason in the usual connect message.
    void serverThatNeverAnswersIsGivenUpOnConnect() {
        TestDb db(QStringLiteral("MUDO"));
        // It takes the connection but sends nothing, so the network reports no error and just the
        // program's own wait can end the attempt.
        MuteListener mute;
        db.setStatementLimit(24 * 3600);
        WriteConnectionFile(db.alias(), QStringLiteral("127.0.0.1/%1").arg(mute.port()), db.databasePath());
        const ScopedEnvironment connectWait("SCPC_DB_CONNECT_SECONDS", "2");
        QElapsedTimer elapsed;
        elapsed.start();
        QString message;
        try {
            TConnection::CreateConnection(db.alias());
        } catch (const ScpcError& error) {
            message = error.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("Não foi possível conectar ao banco de dados")),
                 qPrintable(message));
        // The number comes from the setting above, which shows that the connect wait was used and
        // not the default of 10.
        QVERIFY2(message.contains(QStringLiteral("o servidor não respondeu em 2 segundos")), qPrintable(message));
        // The client's own limit is three minutes.
        QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
    }

    // While the window's thread waits on a silent server its event loop keeps turning (the window
    // paints, its timers run) and, past a moment, the window is told what it waits for; the notice goes
    // when the wait ends.
    void waitOnASilentServerKeepsTheLoopTurningAndSaysSo() {
        TestDb db(QStringLiteral("SERVIDOR"));
        LoopbackProxy proxy(3050);
        if (!serveThrough(db, QStringLiteral("127.0.0.1/%1").arg(proxy.port())))
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        const ScopedEnvironment statementWait("SCPC_DB_STATEMENT_SECONDS", "3");
        QStringList notices;
        // The callback keeps a reference to the local list, so it has to be removed again before
        // the test returns.
        SetDatabaseWaitNotice([&notices](const QString& text) { notices << text; });
        int ticks = 0;
        QTimer ticker;
        // The ticker runs on the same thread as the query. It can count only if the wait itself
        // processes events.
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(100);
        {
            auto connection = TConnection::CreateConnection(db.alias());
            proxy.setMode(LoopbackProxy::Mode::Silent);
            // Starts again from zero, so that ticks counted while connecting do not hide a loop
            // that stands still during the query.
            ticks = 0;
            QVERIFY_THROWS_EXCEPTION(DatabaseTimeout, connection->Select(QStringLiteral("select 1 from rdb$database")));
        }
        SetDatabaseWaitNotice({});
        // 3 seconds at 100 ms allow about 30 ticks. Asking for 10 leaves room for a slow machine
        // and still fails if the loop stands still.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        // One notice when the wait has lasted a moment, and an empty one that takes it away.
        // Closing the broken handle must not add a third.
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.first(), QStringLiteral("Aguardando o banco de dados do sistema (até 3 segundos)…"));
        QVERIFY(notices.last().isEmpty());
    }

    void serverPath() {
        const ServerInfo server = FirebirdServer();
        if (server.host.isEmpty())
            QSKIP("no Firebird server was started for this run (the test command starts one)");
        TestDb db(QStringLiteral("SERVIDOR"));
        // This time the file names the server itself, with no proxy in between.
        WriteConnectionFile(db.alias(), server.host, db.databasePath(), QStringLiteral("SYSDBA"), server.password);

        auto connection = TConnection::CreateConnection(db.alias());
        QCOMPARE(connection->Select(QStringLiteral("select count(*) from rdb$database")).first().value(0).toInt(), 1);
        connection.reset();
        QVERIFY(!ReadConfigText(1077, db.alias()).isEmpty());

        const int before = db.scalar(QStringLiteral("select count(*) from TBL_LOG_AUDITORIA")).toInt();
        WriteAuditLog(1, QStringLiteral("CPF/CNPJ: 12345678909|Consulta: teste|"), db.alias(),
                      QStringLiteral("CAIXA01"), 0, 0);
        // Compared with the count taken before, so the test does not depend on how many audit rows
        // the database starts with.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from TBL_LOG_AUDITORIA")).toInt(), before + 1);

        // A wrong password is refused with the server's reason.
        WriteConnectionFile(db.alias(), server.host, db.databasePath(), QStringLiteral("SYSDBA"),
                            QStringLiteral("errada"));
        // The same alias worked a moment ago. It fails now because the file is read again for each
        // new connection, so a changed password takes effect without a restart.
        QVERIFY_THROWS_EXCEPTION(ScpcError, TConnection::CreateConnection(db.alias()));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
