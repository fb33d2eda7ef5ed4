#pragma once

#include "harness/TestDb.h"
#include "scpc/xml/AnswerIndex.h"
#include "scpc/xml/XmlReport.h"

#include <QDateTime>
#include <QFile>

namespace scpc::test {

// The report page the module writes, in result mode, for a fixture answer of tests/fixtures/xml; a
// report with no page path when the fixture cannot be read.
inline RenderedReport RenderXmlFixture(const QString& answer, const QString& code) {
    QFile file(harness::SourceDir() + QStringLiteral("/tests/fixtures/xml/") + answer);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    XmlReportInput input;
    input.AnswerText = DecodeAnswer(file.readAll());
    input.ConsultationCode = code;
    input.Mode = QStringLiteral("Resultado");
    input.Context = {QDateTime::currentDateTime(), 0};
    ConsultationRecord record;
    return RenderXmlReport(input, record);
}

} // namespace scpc::test
