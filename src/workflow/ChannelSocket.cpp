#include "workflow/ChannelSocket.h"

#include "dao/DAO.Records.h"
#include "dao/DAO.Services.h"
#include "scpc/socket/SocketRegistration.h"
#include "workflow/ReportDisplay.h"

namespace scpc {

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
        return false;
    }
    // The page head's date stamp is read only when there is an exchange to report.
    consultation.Report.Report.Stamp = ServerClock(ClockKind::CachedDate, run.Launch().DatabaseName);
    // A registration value this answer's layout does not reach must not stay from another customer.
    LimparCadastro(run.Record);
    const std::optional<RenderedReport> report = ExecutarConsultaSocket(sock1, consultation, run.Record, run.Socket);
    if (!report)
        return false;
    ShowReportPage(view, report->PagePath);
    if (report->ErrorAnswer && !run.IsResultMode())
        WriteConsultationRecord(run.Record, run.Launch().ConsultationId, run.Launch().DatabaseName);
    return true;
}

} // namespace scpc
