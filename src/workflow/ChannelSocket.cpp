#include "workflow/ChannelSocket.h"

#include "controller/FailureText.h"
#include "controller/ScpcError.h"
#include "dao/DAO.Records.h"
#include "dao/DAO.Services.h"
#include "scpc/socket/SocketRegistration.h"
#include "workflow/ReportDisplay.h"
#include "workflow/RequestLog.h"

namespace scpc {

namespace {

QString SocketAddressForLog(const SocketConsultation& consultation) {
    return consultation.Host + u':' + consultation.PortText;
}

// The line as it was (or would have been) sent, its password masked; a line that cannot be built was
// never sent, and the log says why in its message.
QString MaskedRequestForLog(const SocketConsultation& consultation) {
    try {
        return RequisicaoSocketParaGravar(consultation.Request);
    } catch (const ScpcError&) {
        return QString();
    }
}

const QString kStillConnected = QStringLiteral("a conexão anterior com o SCPC ainda estava aberta: nada foi enviado");

} // namespace

SocketConsultation SocketConsultationFor(const ConsultationRun& run) {
    const QueryType& type = run.QueryTypes.Current();
    SocketConsultation c;
    c.Host = run.Settings.SocketHost;
    c.PortText = run.Settings.SocketPort;

    c.Request.OperatorName = run.Launch().OperatorName;
    c.Request.MemberCode = run.Settings.MemberCode;
    c.Request.SocketPassword = run.Settings.SocketPassword;
    c.Request.DefaultScoreCode = run.Settings.DefaultScoreCode;
    c.Request.ConsultationCode = type.str_codigo_scpc;
    c.Request.DocumentDigits = run.DocumentDigits;
    c.Request.IsCpf = run.DocumentIsCpf;
    c.Request.Complement = run.Complement;

    c.Report.Report.PartnerLogo = static_cast<quint8>(run.Settings.PartnerLogo);
    c.Report.ConsultationCode = type.str_codigo_scpc;
    c.Report.Tarifa = type.n_tarifa;
    c.Report.TarifaScore = type.n_tarifa_score;
    c.Report.Complement = run.Complement;
    c.Report.DocumentDigits = run.DocumentDigits;
    c.Report.IsCpf = run.DocumentIsCpf;
    c.Report.Mode = run.CurrentMode;
    c.Report.CustomerKnown = run.CustomerKnown;
    return c;
}

bool ConsultarSocket(ConsultationRun& run, ConsultationView& view) {
    SocketClient& sock1 = run.Channels.Sock1();
    SocketConsultation consultation = SocketConsultationFor(run);
    run.wUmClick = true;
    if (sock1.Transport->Connected()) {
        sock1.Tag = 0;
        // Nothing goes out, but the store's IT sees why this attempt ended so.
        BureauExchangeLog(QStringLiteral("Socket"), SocketAddressForLog(consultation),
                          MaskedRequestForLog(consultation))
            .Failed(kStillConnected);
        return false;
    }
    // The page head's date stamp is read only when there is an exchange to report.
    consultation.Report.Report.Stamp = ServerClock(ClockKind::CachedDate, run.Launch().DatabaseName);
    // A registration value this answer's layout does not reach must not stay from another customer.
    LimparCadastro(run.Record);
    BureauExchangeLog log(QStringLiteral("Socket"), SocketAddressForLog(consultation),
                          MaskedRequestForLog(consultation));
    std::optional<RenderedReport> report;
    try {
        report = ExecutarConsultaSocket(sock1, consultation, run.Record, run.Socket);
    } catch (...) {
        // The answer, when one arrived whole before the failure (one the renderer refused).
        if (sock1.Tag == 1)
            log.Answered(run.Socket.RespostaSocket);
        log.Failed(FailureText());
        throw;
    }
    if (!report) {
        log.Failed(kStillConnected);
        return false;
    }
    log.Answered(run.Socket.RespostaSocket);
    log.Finished(report->ErrorAnswer);
    ShowReportPage(view, report->PagePath, report->Page);
    if (report->ErrorAnswer && !run.IsResultMode())
        WriteConsultationRecord(run.Record, run.Launch().ConsultationId, run.Launch().DatabaseName);
    return true;
}

} // namespace scpc
