#pragma once

#include "scpc/socket/SocketReport.h"

#include <QDateTime>
#include <QStringList>

namespace scpc::test {

// One block of a text answer as the bureau sends it: 48 header characters (the block status at 40, the
// result code at 41) and twelve text lines of 79 characters, blanks filling what the lines leave.
inline QString SocketBlock(QChar status, QChar result, const QStringList& lines) {
    QString block = QStringLiteral("CSR10C04OPERADOR       00004471        ").leftJustified(39, u' ');
    block += status;
    block += result;
    block += QStringLiteral("0000101");
    for (int i = 0; i < kSocketTextLinesPerBlock; ++i)
        block += lines.value(i).leftJustified(kSocketTextLineWidth, u' ', true);
    return block;
}

// The report page the module writes, in result mode, for a text answer.
inline RenderedReport RenderSocketAnswer(const QString& answer) {
    SocketReportInput input;
    input.ConsultationCode = QStringLiteral("205");
    input.Mode = QStringLiteral("Resultado");
    input.Report = {QDateTime::currentDateTime(), 0};
    ConsultationRecord record;
    return GerarPaginaSocket(answer, input, record);
}

} // namespace scpc::test
