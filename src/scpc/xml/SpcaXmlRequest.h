#pragma once

#include "model/ComplementData.h"

#include <QString>

namespace scpc {

// What the SPCA-XML request is built from. The channel fills it from the run's state right before the
// call, so the builder needs nothing above this layer.
struct SpcaXmlRequestInput {
    QString MemberCode;       // configuration 126, read at start-up
    QString XmlPassword;      // configuration 1391, read at start-up
    QString ConsultationCode; // STR_CODIGO_SCPC of the chosen type, read at the moment of building
    QString DocumentText;     // the document field exactly as shown, mask punctuation included
    bool DocumentIsCpf = true;
    ComplementData Complement;
};

// The code that takes the short person form; the comparison is exact ("222 " and "0222" do not).
inline const QString kPersonRequestCode = QStringLiteral("222");

// The request document as one text: no declaration, no line break, every piece with its own leading
// blanks. Markup characters in a value are escaped so the document stays well formed; characters XML
// cannot carry at all are left out. Raises ScpcError when the birth date cannot be read as a date.
QString BuildSpcaXmlRequest(const SpcaXmlRequestInput& input);

// The same document with the password masked (kSenhaMascarada), for keeping after it went out: every
// other element is that of the document sent.
QString SpcaXmlRequestParaGravar(const SpcaXmlRequestInput& input);

} // namespace scpc
