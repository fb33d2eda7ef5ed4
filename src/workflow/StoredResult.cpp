/*
 * Loads one stored consultation, puts its type on the view, rebuilds its page and hands back the
 * stored document. Only an exact "S" in str_viaxml picks the XML renderer; any other value, an
 * empty one included, goes to the text renderer. Both take the same page context and work on the
 * run's own record.
 */
#include "workflow/StoredResult.h"

#include "controller/FormatSettings.h"
#include "dao/DAO.Catalogue.h"
#include "dao/DAO.Records.h"
#include "dao/DAO.Services.h"
#include "scpc/socket/SocketReport.h"
#include "scpc/xml/XmlReport.h"
#include "workflow/ChannelXml.h"
#include "workflow/ReportDisplay.h"

namespace scpc {

namespace {

ReportContext PageContext(const ConsultationRun& run) {
    // The logo setting is narrowed to eight bits, so only 0 to 255 come through unchanged.
    return {ServerClock(ClockKind::CachedDate, run.Launch().DatabaseName), static_cast<quint8>(run.Settings.PartnerLogo)};
}

RenderedReport RenderStoredXml(ConsultationRun& run, const StoredConsultation& stored) {
    XmlReportInput input;
    if (run.QueryTypes.HasCurrent()) {
        input = XmlReportInputFor(run, stored.M_STRINGDEDADOS, stored.str_codigo_scpc);
    } else {
        // An empty catalogue still shows what was stored; the type only feeds the record, which result
        // mode never writes.
        input.AnswerText = stored.M_STRINGDEDADOS;
        input.ConsultationCode = stored.str_codigo_scpc;
        input.Mode = run.Launch().Mode;
    }
    input.Context = PageContext(run);
    return RenderXmlReport(input, run.Record);
}

RenderedReport RenderStoredText(ConsultationRun& run, const StoredConsultation& stored) {
    SocketReportInput input;
    input.Report = PageContext(run);
    input.ConsultationCode = stored.str_codigo_scpc;
    input.Mode = run.Launch().Mode;
    // The raw answer is also kept in the run's socket state, not just handed to the renderer.
    run.Socket.RespostaSocket = stored.M_STRINGDEDADOS;
    return GerarPaginaSocket(stored.M_STRINGDEDADOS, input, run.Record);
}

} // namespace

QString ShowStoredConsultation(ConsultationRun& run, ConsultationView& view) {
    // ModeData arrives as text, so it must convert to a number before the store is asked.
    const StoredConsultation stored = LoadStoredConsultation(StrToInt(run.Launch().ModeData), run.Launch().DatabaseName);
    view.ShowStoredType(stored.Str_DescricaoCompleta, stored.m_conteudo_consulta);
    // Result mode stores nothing, so an error answer is only shown.
    const RenderedReport report =
        stored.str_viaxml == QStringLiteral("S") ? RenderStoredXml(run, stored) : RenderStoredText(run, stored);
    ShowReportPage(view, report.PagePath, report.Page);
    return stored.CFPCNPJ;
}

} // namespace scpc
