#pragma once

#include "model/ComplementData.h"
#include "model/ConsultationRecord.h"
#include "report/ReportPageFile.h"

#include <QString>

namespace scpc {

// The width of one block of a text answer and where its pieces lie (1-based).
inline constexpr qsizetype kSocketBlockSize = 996;
inline constexpr qsizetype kSocketBlockStatusPosition = 40;
inline constexpr qsizetype kSocketResultCodePosition = 41;
inline constexpr qsizetype kSocketFirstTextLinePosition = 49;
inline constexpr qsizetype kSocketTextLineWidth = 79;
inline constexpr int kSocketTextLinesPerBlock = 12;

// What the text report needs from the consultation, handed over by the caller.
struct SocketReportInput {
    ReportContext Report;
    QString ConsultationCode; // STR_CODIGO_SCPC of the chosen type
    double Tarifa = 0;        // N_TARIFA
    double TarifaScore = 0;   // N_TARIFA_SCORE
    ComplementData Complement;
    QString DocumentDigits;
    bool IsCpf = true;
    QString Mode;             // of the launch context: "Consulta", "Resultado", ...
    bool CustomerKnown = false;
};

// True for the line-2 codes of answers that carry nothing against the customer.
bool CodigoSemDesabono(const QString& code);

// Turns the bureau's text answer into the report page and fills the record's values of the socket
// channel (status, registration data, document, tariff); showing the page and storing the row are the
// caller's. An error answer gets the error page and, outside result mode, status "9" and the consultation
// code in the record, which the caller stores at once. Raises ScpcError for an empty answer or a page
// that cannot be written.
RenderedReport GerarPaginaSocket(const QString& answer, const SocketReportInput& input, ConsultationRecord& record);

} // namespace scpc
