#pragma once

#include "model/ComplementData.h"
#include "model/ConsultationRecord.h"
#include "model/QueryType.h"
#include "report/ReportPageFile.h"

#include <QString>
#include <functional>

namespace scpc {

// Everything the XML report reads from the consultation under way, handed in as plain values so that
// the report renders without a window (a live answer, or a stored one shown again in result mode).
struct XmlReportInput {
    // The answer document's text as received (or as stored); it becomes m_stringdedados.
    QString AnswerText;
    // The code that chooses the report body: "222" person, "353"/"354"/"395" score, anything else company.
    QString ConsultationCode;
    // The chosen consultation type: its code and tariffs go into the record.
    QueryType Type;
    // "Consulta", "Cheque" or "Resultado" of the launch context.
    QString Mode;
    // DDD, Fone, RG and ScoreOption are read.
    ComplementData Complement;
    QString DocumentDigits;
    bool IsCpf = true;         // the CPF radio button was chosen
    bool CustomerKnown = true; // the store's customer file knows the document
    // The page head's stamp and partner logo.
    ReportContext Context;
    // The catalogue description of a consultation code (the answer's S-CONSULTA), empty when the
    // catalogue has no such row. The code is only known once the answer is read, so the caller hands
    // over the look-up rather than its text. Left unset, the report's title line is empty.
    std::function<QString(const QString& code)> TypeDescription;
};

// Writes "Resposta.html" from the bureau's SPCA-XML answer and sets the record values; showing the page
// and storing the row are the caller's. The bureau's error answer (STATUS-RESPOSTA "9") gets the error
// page and, outside result mode, status "9" and the consultation code in the record, which the caller
// stores at once. Raises ScpcError for an empty answer (nothing touched), a malformed answer, a page
// that cannot be written and a value that cannot be converted; then the previous page stays and record
// is left as it was.
RenderedReport RenderXmlReport(const XmlReportInput& input, ConsultationRecord& record);

} // namespace scpc
