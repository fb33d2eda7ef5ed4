#include "workflow/ChannelXml.h"

#include "controller/FailureText.h"
#include "dao/DAO.ConsultationDescription.h"
#include "dao/DAO.Records.h"
#include "dao/DAO.Services.h"
#include "model/ConfigurationCodes.h"
#include "scpc/xml/XmlExchange.h"
#include "workflow/ReportDisplay.h"
#include "workflow/RequestLog.h"

namespace scpc {

QString ExchangeSpcaXml(HttpTransport& http, const QString& requestText, const QString& DatabaseName) {
    return PostSpcaXml(http, ReadConfigField(ConfigCode::XmlServiceAddress, DatabaseName), requestText);
}

SpcaXmlRequestInput XmlRequestInputFor(const ConsultationRun& run) {
    SpcaXmlRequestInput in;
    in.MemberCode = run.Settings.MemberCode;
    in.XmlPassword = run.Settings.XmlPassword;
    in.ConsultationCode = run.QueryTypes.Current().str_codigo_scpc;
    in.DocumentText = run.DocumentText;
    in.DocumentIsCpf = run.DocumentIsCpf;
    in.Complement = run.Complement;
    return in;
}

XmlReportInput XmlReportInputFor(const ConsultationRun& run, const QString& answerText, const QString& code) {
    XmlReportInput in;
    in.AnswerText = answerText;
    in.ConsultationCode = code;
    in.Type = run.QueryTypes.Current();
    in.Mode = run.CurrentMode;
    in.Complement = run.Complement;
    in.DocumentDigits = run.DocumentDigits;
    in.IsCpf = run.DocumentIsCpf;
    in.CustomerKnown = run.CustomerKnown;
    in.Context.PartnerLogo = static_cast<quint8>(run.Settings.PartnerLogo);
    const QString database = run.Launch().DatabaseName;
    in.TypeDescription = [database](const QString& answerCode) {
        return ConsultationDescription(answerCode, database);
    };
    return in;
}

bool ConsultViaXml(ConsultationRun& run, ConsultationView& view) {
    // A birth date that cannot be read stops the consultation here, before anything is sent.
    const SpcaXmlRequestInput requestInput = XmlRequestInputFor(run);
    const QString request = BuildSpcaXmlRequest(requestInput);
    run.wUmClick = true;
    const QString address = ReadConfigField(ConfigCode::XmlServiceAddress, run.Launch().DatabaseName);
    BureauExchangeLog log(QStringLiteral("XML"), address, SpcaXmlRequestParaGravar(requestInput));
    RenderedReport report;
    ConsultationRecord record = run.Record;
    try {
        const QString answer = PostSpcaXml(run.Channels.Http(), address, request);
        log.Answered(answer);
        // The code is read again: the report follows the type chosen now.
        const QString code = run.QueryTypes.Current().str_codigo_scpc;
        XmlReportInput input = XmlReportInputFor(run, answer, code);
        input.Context.Stamp = ServerClock(ClockKind::CachedDate, run.Launch().DatabaseName);
        // Settled on a copy: the run takes the record only once the page is shown and an error answer is
        // in the host's row.
        report = RenderXmlReport(input, record);
    } catch (...) {
        // The log says what the operator is told, whatever was raised.
        log.Failed(FailureText());
        throw;
    }
    log.Finished(report.ErrorAnswer);
    ShowReportPage(view, report.PagePath, report.Page);
    if (report.ErrorAnswer && !run.IsResultMode())
        WriteConsultationRecord(record, run.Launch().ConsultationId, run.Launch().DatabaseName);
    run.Record = record;
    return !report.ErrorAnswer;
}

} // namespace scpc
