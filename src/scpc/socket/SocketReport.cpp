#include "scpc/socket/SocketReport.h"

#include "controller/Controller.Tools.h"
#include "scpc/socket/SocketRegistration.h"

namespace scpc {

namespace {

// The page's pieces lie inside a table that is left without cells, so a browser moves them in front of it
// and drops the line ends between them; a break after each keeps them one under another, as received.
void WritePiece(ReportPage& page, const QString& font) {
    page.WriteLine(font + QStringLiteral("<br>"));
}

// One block of the answer, cut where the bureau lays its pieces; anything beyond the text is empty.
struct Block {
    QString Status;
    QString ResultCode;
    QString Lines[kSocketTextLinesPerBlock];
};

Block CutBlock(const QString& answer, qsizetype start) {
    const QString text = answer.mid(start, kSocketBlockSize);
    Block block;
    block.Status = Copy(text, kSocketBlockStatusPosition, 1);
    block.ResultCode = Copy(text, kSocketResultCodePosition, 1);
    for (int i = 0; i < kSocketTextLinesPerBlock; ++i)
        block.Lines[i] = Copy(text, kSocketFirstTextLinePosition + i * kSocketTextLineWidth, kSocketTextLineWidth);
    return block;
}

// The code that follows the first colon of the second text line, two characters on.
QString LineTwoCode(const QString& line) {
    const qsizetype colon = line.indexOf(u':') + 1; // 1-based; 0 without a colon
    return Copy(line, colon + 3, 3);
}

// Writes the banner for the first block's status and gives the status the record keeps.
QString WriteBanner(ReportPage& page, const QString& resultCode, const QString& lineTwo, const QString& answer) {
    QString status = resultCode;
    if (CodigoSemDesabono(LineTwoCode(lineTwo)))
        status = QStringLiteral("3");

    if (status == u"0") {
        WritePiece(page, QStringLiteral("<font color=\"#000080\" size=5> NÃO CONSTAM OCORRÊNCIAS </font>"));
    } else if (status == u"1") {
        WritePiece(page,
                   QStringLiteral("<font color=\"#000080\" size=5> NÃO CONSTAM OCORRÊNCIAS (COM PASSAGEM)</font>"));
    } else if (status == u"2") {
        if (answer.contains(QStringLiteral("OCORRENCIA"))) {
            WritePiece(page, QStringLiteral("<font color=red size=5> CONSTA OCORRÊNCIA </font>"));
            WritePiece(page, QStringLiteral("<font color=red size=2>Analisar a ocorrência com cautela para ter "
                                            "certeza que as mesmas são de desabono.</font>"));
        } else {
            WritePiece(page, QStringLiteral("<font color=\"#000080\" size=5> CONSTAM INFORMAÇÕES </font>"));
            WritePiece(page, QStringLiteral("<font color=\"#000080\" size=2>Analisar as Informações com cautela "
                                            "pois as mesmas podem não ser de desabono.</font>"));
            status = QStringLiteral("8");
        }
    } else {
        WritePiece(page, QStringLiteral(
                             "<font color=\"#000080\" size=5> ESTA CONSULTA NÃO TRAZ INFORMAÇÕES DE DESABONO</font>"));
    }
    return status;
}

} // namespace

bool CodigoSemDesabono(const QString& code) {
    return code == u"781" || code == u"428" || code == u"467" || code == u"667";
}

RenderedReport GerarPaginaSocket(const QString& answer, const SocketReportInput& input, ConsultationRecord& record) {
    std::unique_ptr<ReportPageFile> page = WriteReportHead(answer, input.Report);

    QString status = record.str_constamrestricoes;
    bool first = true;
    // The loop ends on a last block ("0") and also once the answer is used up, so an answer that never
    // says it is complete still gets a whole page.
    for (qsizetype start = 0; start < answer.size(); start += kSocketBlockSize) {
        const Block block = CutBlock(answer, start);
        if (block.Status == u"9") {
            WriteErrorBlock(*page, block.Lines[0], SocketPageStyle);
            page->Close();
            record.m_stringdedados = answer;
            if (input.Mode != u"Resultado") {
                record.str_constamrestricoes = QStringLiteral("9");
                record.str_cad_codscpc = input.ConsultationCode;
            }
            return {page->Path(), true, page->Bytes()};
        }
        if (first) {
            first = false;
            status = WriteBanner(*page, block.ResultCode, block.Lines[1], answer);
        }
        // The bureau's text goes into the page escaped: a "<" in a name must not turn into markup.
        for (const QString& line : block.Lines)
            WritePiece(*page, QStringLiteral("<font color=navy size=2>") + ReportPage::Escape(line) +
                                  QStringLiteral("</font>"));
        if (block.Status == u"0")
            break;
    }
    WriteClosingLines(*page, SocketPageStyle);
    page->Close();

    record.str_constamrestricoes = status;
    record.m_stringdedados = answer;
    ExtrairCadastro(answer, record);
    const ComplementData& c = input.Complement;
    record.str_cad_rg = c.RG;
    record.str_cad_fone1 = c.DDD + u' ' + RemoverTracoBarra(c.Fone);
    record.str_cad_codscpc = input.ConsultationCode;
    record.n_cad_tarifa = input.Tarifa + (c.ScoreOption != -1 ? input.TarifaScore : 0.0);
    record.str_cad_cpf.clear();
    record.str_cad_cnpj.clear();
    (input.IsCpf ? record.str_cad_cpf : record.str_cad_cnpj) = input.DocumentDigits;

    if (input.Mode == u"Consulta" && !input.CustomerKnown)
        record.str_cad_cliente = QStringLiteral("I");
    return {page->Path(), false, page->Bytes()};
}

} // namespace scpc
