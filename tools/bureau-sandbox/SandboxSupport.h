#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// Pieces both listeners of the sandbox share (the fault switches, the request log, the answer files'
// placeholders and layouts), and that the report gallery uses to answer as the sandbox does.

// Fault switches in force for one request: those given on the command line (--fault) plus those in the
// control file, which is read again for every request so that a test can switch a fault between two
// requests. One switch per line, "name" or "name=value"; blank lines and lines starting with "#" are
// ignored. A later line wins over an earlier one with the same name.
class FaultSwitches {
public:
    FaultSwitches(QStringList fixed, QString controlFile);
    QMap<QString, QString> Current() const;

private:
    QStringList m_fixed;
    QString m_controlFile;
};

// Appends one JSON object per line to the log file: every request a listener received, so that tests
// can assert on what the module sent. Each entry is written and flushed at once.
class RequestLog {
public:
    explicit RequestLog(QString path);
    void Append(QJsonObject entry) const;

private:
    QString m_path;
};

// Fills an answer file's placeholders: "{{NAME}}" takes values[NAME] (empty when there is none) and
// "{{NAME|FALLBACK}}" takes FALLBACK when the value is empty, so a default answer shows the consulted
// document and, when the request carries one, the consulted name, and its own fictional one otherwise.
// Each value (not the fallback, which is part of the file) goes through `escaped`.
QString FillTemplate(const QString& text, const QMap<QString, QString>& values,
                     const std::function<QString(const QString&)>& escaped);

// The text of every leaf element of an XML request, the first occurrence winning: enough to choose an
// answer and to echo the request's switches the way the bureau does. A request that does not parse
// carries the parser's message under "#erro".
QMap<QString, QString> XmlRequestValues(const QByteArray& body);

// Accented letters as the plain letters the bureau's own socket service sends.
QString PlainLetters(const QString& text);

// A text answer file, its placeholders filled: "#" lines are notes, "RESULTADO x" (one character)
// gives the result code, "---" starts the next block, every other line is one text line of the block.
struct SocketAnswerFile {
    QChar Result = u'0';
    QList<QStringList> Blocks{{}};
};
SocketAnswerFile ReadSocketAnswer(const QString& text);

// One block of a socket answer: positions 1 to 48 (the request's transaction, version, operator and
// member code echoed, not the password; the block status, the result code, the block number and the
// layout), then twelve text lines of 79 characters.
QString SocketBlock(const QString& request, QChar status, QChar result, int number, const QStringList& lines);
