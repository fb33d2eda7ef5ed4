#pragma once

#include "SandboxSupport.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QMap>

// The bureau's XML service: answers every SPCA-XML POST with an answer file chosen by the request's
// consultation code and document, or with the fault the switches ask for. Responses are written by
// hand on the socket so that every fault (a bad status, a wrong content type, silence, a closed
// connection) can be played exactly.
class HttpSide : public QAbstractHttpServer {
public:
    HttpSide(QDir answers, const FaultSwitches& faults, const RequestLog& log);

    // Listens on the loopback address; 0 picks a free port. Returns the port, 0 when it failed.
    quint16 Start(quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Reply {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray contentType = "text/xml; charset=utf-8";
        QByteArray body;
        QString answerFile; // for the log
    };

    Reply ReplyFor(const QMap<QString, QString>& request, const QMap<QString, QString>& faults) const;
    QByteArray AnswerBytes(const QString& fileName, const QMap<QString, QString>& values) const;

    QDir m_answers;
    const FaultSwitches& m_faults;
    const RequestLog& m_log;
};
