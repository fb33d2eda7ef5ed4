/*
 * Checks how a bureau answer received over the socket becomes an HTML page on disk and a set of
 * values in a ConsultationRecord. Answers are built with SocketBlock, or from fixture lines, and
 * passed to GerarPaginaSocket, whose page is then read back from ReportFilePath() and compared
 * line by line with a page assembled here. Label extraction and the customer-data layouts are
 * tested apart from the page, by calling ExtrairRotulo and ExtrairCadastro directly. All page
 * tests share one report path inside a temporary program directory, so the page is deleted before
 * each test.
 */
#include "controller/Platform.h"
#include "controller/ScpcError.h"
#include "SocketAnswerPage.h"
#include "harness/TestDb.h"
#include "scpc/socket/SocketRegistration.h"
#include "scpc/socket/SocketReport.h"
#include "workflow/ReportDisplay.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace scpc;
using scpc::test::SocketBlock;

namespace {

// Brings a block's text to the shape the page shows: exactly 12 lines of 79 characters. Lines not
// given come out as 79 blanks, because value() returns an empty string past the end, and longer
// ones are cut by the truncate argument.
QStringList padded(const QStringList& lines) {
    QStringList out;
    for (int i = 0; i < 12; ++i)
        out << lines.value(i).leftJustified(79, u' ', true);
    return out;
}

// Padding comes before escaping, so the width of 79 counts characters as the operator sees them. A
// "<" takes one place even though it is written as the four characters of its entity.
QStringList textLines(const QStringList& lines) {
    QStringList out;
    for (const QString& line : padded(lines))
        out << QStringLiteral("<font color=navy size=2>") + line.toHtmlEscaped() + QStringLiteral("</font>");
    return out;
}

// The five lines that close an ordinary page. The error page ends differently, without the empty
// bold line, so it spells out its own ending.
const QStringList kTail{QStringLiteral("<B><font color=navy size=2></font></B>"),
                        QStringLiteral("<font color=#999999 size=2>") + QString(83, u'=') + QStringLiteral("</font>"),
                        QStringLiteral("</FORM>"), QStringLiteral("</BODY>"), QStringLiteral("</HTML>")};

// Kept as constants because several rows expect them; banners needed by a single row are written
// out in that row.
const QString kBannerNada = QStringLiteral("<font color=\"#000080\" size=5> NÃO CONSTAM OCORRÊNCIAS </font>");
const QString kBannerSem =
    QStringLiteral("<font color=\"#000080\" size=5> ESTA CONSULTA NÃO TRAZ INFORMAÇÕES DE DESABONO</font>");

// Reads a UTF-8 fixture as one list entry per line. The newline that ends the file would give an
// extra empty entry, which is dropped. A missing file aborts the whole run through qFatal, since
// the row's data could not be built without it.
QStringList fixtureLines(const QString& name) {
    QFile file(harness::SourceDir() + QStringLiteral("/tests/fixtures/socket/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestSocketReport : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this slot by name before every test function, and again for each data row, so a
    // row cannot pass on a page left by the row before it.
    void init();

    void pageBody_data();
    void pageBody();
    void errorBlock_data();
    void errorBlock();
    void manyBlocksWithControlBytes();
    void emptyAnswerKeepsThePreviousPage();
    void recordValues_data();
    void recordValues();

    void extrairRotulo_data();
    void extrairRotulo();
    void cadastroByLayout_data();
    void cadastroByLayout();
    void cadastroWithoutTitleTouchesOnlyTheSpouse();

private:
    // Helpers stay out of the slots section, because QtTest runs private slots as tests.
    QStringList pageLines() const;
    SocketReportInput input() const;

    // Must be declared before the seam below, whose initializer uses its path. Members are
    // destroyed in reverse order, so the seam also ends while the directory still exists.
    QTemporaryDir m_dir;
    ScopedProgramDirectory m_programDirSeam{m_dir.path()};
};

void TestSocketReport::init() {
    QFile::remove(ReportFilePath());
}

// Gives an empty list when there is no page, so a comparison fails instead of stopping the run.
// Only CR LF pairs separate lines; a lone CR or LF stays inside its line. The empty piece after
// the last CR LF is removed.
QStringList TestSocketReport::pageLines() const {
    QFile file(ReportFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The page is written in single-byte windows-1252. Read as UTF-8, the accented letters of the
    // banners would not match the expected text.
    QStringDecoder decode("windows-1252");
    QStringList lines = QString(decode(file.readAll())).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A consultation in result mode for a CPF. The two fees are chosen so that their sum, 2.5 + 1.25 =
// 3.75, cannot be mistaken for either of them when the recorded fee is checked.
SocketReportInput TestSocketReport::input() const {
    SocketReportInput in;
    in.ConsultationCode = QStringLiteral("205");
    in.Tarifa = 2.5;
    in.TarifaScore = 1.25;
    in.DocumentDigits = QStringLiteral("52998224725");
    in.IsCpf = true;
    in.Mode = QStringLiteral("Resultado");
    return in;
}

// Each row gives an answer, the banner and text lines expected between head and tail, and the
// status stored in the record. The first argument of SocketBlock says whether another block
// follows ('1') or this is the last ('0'); the second is the result digit, which the text of the
// block can override.
void TestSocketReport::pageBody_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QString>("status");

    const QStringList nada{QStringLiteral("SCPC - CONSULTA BASICA"), QStringLiteral("RESULTADO : 000 NADA CONSTA")};
    QTest::newRow("nothing found") << SocketBlock(u'0', u'0', nada) << (QStringList{kBannerNada} + textLines(nada))
                                   << "0";

    const QStringList passagem{QStringLiteral("CONSULTA SIMPLES"), QStringLiteral("RESULTADO : 001 COM PASSAGEM")};
    QTest::newRow("with passage")
        << SocketBlock(u'0', u'1', passagem)
        << (QStringList{QStringLiteral(
                "<font color=\"#000080\" size=5> NÃO CONSTAM OCORRÊNCIAS (COM PASSAGEM)</font>")} +
            textLines(passagem))
        << "1";

    // All three blocks carry digit 2, but the word for an occurrence appears only in the third.
    // The text of every block therefore has to be searched before the banner, which stands above
    // the first block, can be chosen.
    const QStringList b1{QStringLiteral("RESULTADO : 002 CONSTAM REGISTROS"), QStringLiteral("LINHA 2")};
    const QStringList b2{QStringLiteral("12/03/2025 LOJAS PAULISTAS  R$ 1.250,00")};
    const QStringList b3{QStringLiteral("OCORRENCIA DE DEBITO EM ABERTO")};
    QTest::newRow("occurrence named in the last of three blocks")
        << SocketBlock(u'1', u'2', b1) + SocketBlock(u'1', u'2', b2) + SocketBlock(u'0', u'2', b3)
        << (QStringList{QStringLiteral("<font color=red size=5> CONSTA OCORRÊNCIA </font>"),
                        QStringLiteral("<font color=red size=2>Analisar a ocorrência com cautela para ter certeza que "
                                       "as mesmas são de desabono.</font>")} +
            textLines(b1) + textLines(b2) + textLines(b3))
        << "2";

    // The same digit 2 as the row above, but with no occurrence named in the text: the status
    // becomes 8 and the banner speaks of information only.
    const QStringList info{QStringLiteral("CONSTAM INFORMACOES"), QStringLiteral("CONSULTAS ANTERIORES: 2")};
    QTest::newRow("information without occurrence")
        << SocketBlock(u'0', u'2', info)
        << (QStringList{QStringLiteral("<font color=\"#000080\" size=5> CONSTAM INFORMAÇÕES </font>"),
                        QStringLiteral("<font color=\"#000080\" size=2>Analisar as Informações com cautela pois as "
                                       "mesmas podem não ser de desabono.</font>")} +
            textLines(info))
        << "8";

    // The code is taken after skipping two characters past the colon. "CODIGO:  467" gives 467 and
    // status 3 in spite of digit 2.
    const QStringList code{QStringLiteral("CHEQUE"), QStringLiteral("CODIGO:  467 SEM REGISTRO")};
    QTest::newRow("line-2 code two places after the colon")
        << SocketBlock(u'0', u'2', code) << (QStringList{kBannerSem} + textLines(code)) << "3";

    // With a single blank after the colon, the same skip lands inside the number and reads "67 ",
    // which is not the code. The digit 0 then decides, giving the nothing-found banner.
    const QStringList near{QStringLiteral("CHEQUE"), QStringLiteral("CODIGO: 467 SEM REGISTRO")};
    QTest::newRow("line-2 code one place after the colon")
        << SocketBlock(u'0', u'0', near) << (QStringList{kBannerNada} + textLines(near)) << "0";

    // Without a colon the code comes from fixed places: characters 3 to 5 of "AB781" are 781. It
    // wins over digit 0, so the status is 3.
    const QStringList noColon{QStringLiteral("CHEQUE"), QStringLiteral("AB781 SEM DOIS PONTOS")};
    QTest::newRow("line-2 code without a colon: characters 3 to 5")
        << SocketBlock(u'0', u'0', noColon) << (QStringList{kBannerSem} + textLines(noColon)) << "3";

    // A digit with no banner of its own is stored as it came, here 5, under the banner that
    // promises no information.
    const QStringList other{QStringLiteral("RESULTADO 5")};
    QTest::newRow("another result code") << SocketBlock(u'0', u'5', other) << (QStringList{kBannerSem} + textLines(other))
                                         << "5";

    // No block says it is the last: the page ends when the answer does, half block included.
    const QStringList open{QStringLiteral("PRIMEIRO BLOCO")};
    // 200 characters end inside the second text line: the text starts at 48, the first line fills
    // 48 to 126, and 200 - 127 = 73 characters remain for the second. What was received is shown
    // without padding, and the other ten lines of the block come out empty.
    const QString cut = SocketBlock(u'1', u'0', {QStringLiteral("SEGUNDO"), QStringLiteral("BLOCO")}).left(200);
    QTest::newRow("answer used up without a last block")
        << SocketBlock(u'1', u'0', open) + cut
        << (QStringList{kBannerNada} + textLines(open) +
            QStringList{QStringLiteral("<font color=navy size=2>") + cut.mid(48, 79) + QStringLiteral("</font>"),
                        QStringLiteral("<font color=navy size=2>") + cut.mid(127, 73) + QStringLiteral("</font>")} +
            QStringList(10, QStringLiteral("<font color=navy size=2></font>")))
        << "0";

    const QStringList markup{QStringLiteral("NOME: <b>ACME & FILHOS</b>")};
    QTest::newRow("bureau text is escaped") << SocketBlock(u'0', u'0', markup)
                                            << (QStringList{kBannerNada} + textLines(markup)) << "0";
}

// The input is in result mode, yet the status is still written to the record for these answers;
// only the error answer leaves it alone in that mode.
void TestSocketReport::pageBody() {
    QFETCH(QString, answer);
    QFETCH(QStringList, body);
    QFETCH(QString, status);
    ConsultationRecord record;
    const RenderedReport report = GerarPaginaSocket(answer, input(), record);

    const QStringList lines = pageLines();
    // The head takes 27 lines. For one block under a one-line banner the page has 27 + 13 + 5 = 45
    // lines. Checking the size first means the slices below cannot hide extra or missing lines.
    QCOMPARE(lines.size(), 27 + body.size() + kTail.size());
    QCOMPARE(lines.first(), QStringLiteral("<Html>"));
    // Every banner and text line is a piece of its own, ended by a break: a browser takes the pieces out of
    // the head's table and would otherwise run them all into one line.
    QStringList pieces;
    for (const QString& font : body)
        pieces << font + QStringLiteral("<br>");
    QCOMPARE(lines.mid(27, body.size()), pieces);
    QCOMPARE(lines.mid(27 + body.size()), kTail);
    QCOMPARE(record.str_constamrestricoes, status);
    QCOMPARE(record.m_stringdedados, answer);
    QCOMPARE(report.PagePath, ReportFilePath());
    QVERIFY(!report.ErrorAnswer);
}

void TestSocketReport::errorBlock_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("code");
    // Result mode only shows: the stored consultation is not written again.
    QTest::newRow("result mode") << "Resultado" << "0" << "";
    // Outside result mode the caller stores these at once.
    QTest::newRow("consultation") << "Consulta" << "9" << "205";
}

void TestSocketReport::errorBlock() {
    QFETCH(QString, mode);
    QFETCH(QString, status);
    QFETCH(QString, code);
    // A first character of 9 marks an error answer. The angle brackets in the message show that it
    // is escaped like ordinary text.
    const QString answer = SocketBlock(u'9', u' ', {QStringLiteral("SENHA <INVALIDA> PARA O ASSOCIADO")});
    ConsultationRecord record;
    // A known earlier status, so that result mode can be seen to leave it as it was while
    // consultation mode replaces it with 9.
    record.str_constamrestricoes = QStringLiteral("0");
    SocketReportInput in = input();
    in.Mode = mode;
    const RenderedReport report = GerarPaginaSocket(answer, in, record);

    const QStringList expected{
        QStringLiteral("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">"),
        QStringLiteral("  <tr>"),
        QStringLiteral("  \t<td align=\"center\">"),
        QStringLiteral("<font color=\"#000080\" size=6> MENSAGEM DE ERRO </font>"),
        QStringLiteral("<br>"),
        QStringLiteral("<br>"),
        QStringLiteral("   <B><font color=navy size=3>") +
            QStringLiteral("SENHA <INVALIDA> PARA O ASSOCIADO").leftJustified(79, u' ').toHtmlEscaped() +
            QStringLiteral("</font></B>"),
        QStringLiteral("<br>"),
        QStringLiteral("<font color=#999999 size=2>") + QString(83, u'=') + QStringLiteral("</font>"),
        QStringLiteral("  </td>"),
        QStringLiteral("  </tr>"),
        QStringLiteral("</table>"),
        QStringLiteral("</FORM>"),
        QStringLiteral("</BODY>"),
        QStringLiteral("</HTML>")};
    // The head is the same 27 lines as on an ordinary page, so the comparison starts after it and
    // runs to the end of the page.
    QCOMPARE(pageLines().mid(27), expected);
    QCOMPARE(record.str_constamrestricoes, status);
    QCOMPARE(record.str_cad_codscpc, code);
    // The raw answer is kept in both modes, even when status and code are not written.
    QCOMPARE(record.m_stringdedados, answer);
    QVERIFY(report.ErrorAnswer);
    QCOMPARE(report.PagePath, ReportFilePath());
}

void TestSocketReport::manyBlocksWithControlBytes() {
    // 200 blocks whose text holds NUL bytes, a lone line feed and a lone carriage return.
    const QStringList odd{QStringLiteral("NUL") + QChar(0) + QStringLiteral("AQUI"), QStringLiteral("LF\nSO"),
                          QStringLiteral("CR\rSO")};
    QString answer;
    for (int i = 0; i < 199; ++i)
        answer += SocketBlock(u'1', u'0', odd);
    answer += SocketBlock(u'0', u'0', {QStringLiteral("FIM")});
    ConsultationRecord record;
    GerarPaginaSocket(answer, input(), record);

    QFile file(ReportFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains('\0'));
    // Every text line of every block, plus the empty ones of the head and the tail.
    QCOMPARE(bytes.count("<font color=navy size=2>"), 200 * 12 + 2);
    // The NUL is left out of the page and nothing takes its place, so the text on either side of
    // it joins up.
    QVERIFY(bytes.contains("<font color=navy size=2>NULAQUI"));
    QVERIFY(bytes.endsWith("</HTML>\r\n"));
    QCOMPARE(record.str_constamrestricoes, QStringLiteral("0"));
}

void TestSocketReport::emptyAnswerKeepsThePreviousPage() {
    // init() has removed the page, so one is written here to stand for the previous consultation.
    // It is closed before the call, which puts the text on disk and lets the same object be
    // reopened for reading.
    QFile previous(ReportFilePath());
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("anterior");
    previous.close();

    ConsultationRecord record;
    try {
        GerarPaginaSocket(QString(), input(), record);
        QFAIL("an empty answer was rendered");
    } catch (const ScpcError& error) {
        QCOMPARE(error.message(), QStringLiteral("Consulta não efetuada ou não houve retorno da consulta !!!"));
    }
    // The old text must still be there byte for byte: an empty answer has to be refused before the
    // page is opened for writing, since opening it would already truncate it.
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("anterior"));
    QVERIFY(record.m_stringdedados.isEmpty());
}

// An option of -1 means no score was offered, and the fee stays at 2.5. Any option from 0 up adds
// the score fee, giving 3.75. The mark "I" is expected for an unknown customer in consultation
// mode; a known customer, or cheque mode, leaves it empty.
void TestSocketReport::recordValues_data() {
    QTest::addColumn<int>("scoreOption");
    QTest::addColumn<bool>("isCpf");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("customerKnown");
    QTest::addColumn<double>("tarifa");
    QTest::addColumn<QString>("cliente");

    QTest::newRow("no score offered, unknown customer") << -1 << true << "Consulta" << false << 2.5 << "I";
    QTest::newRow("'Sem Score' still pays the score") << 0 << true << "Consulta" << true << 3.75 << "";
    QTest::newRow("company, cheque mode") << 2 << false << "Cheque" << false << 3.75 << "";
}

void TestSocketReport::recordValues() {
    QFETCH(int, scoreOption);
    QFETCH(bool, isCpf);
    QFETCH(QString, mode);
    QFETCH(bool, customerKnown);
    QFETCH(double, tarifa);
    QFETCH(QString, cliente);

    SocketReportInput in = input();
    in.Mode = mode;
    in.CustomerKnown = customerKnown;
    in.IsCpf = isCpf;
    in.DocumentDigits = isCpf ? QStringLiteral("52998224725") : QStringLiteral("11222333000181");
    in.Complement.ScoreOption = scoreOption;
    in.Complement.RG = QStringLiteral("12.345.678-9");
    in.Complement.DDD = QStringLiteral("19");
    in.Complement.Fone = QStringLiteral("98765-4321");
    ConsultationRecord record;
    // Both document fields start with old values, so the test sees that the one matching the
    // document type is filled and the other is emptied, not left over from an earlier customer.
    record.str_cad_cpf = QStringLiteral("00000000000");
    record.str_cad_cnpj = QStringLiteral("00000000000000");
    GerarPaginaSocket(SocketBlock(u'0', u'0', {QStringLiteral("NADA CONSTA")}), in, record);

    QCOMPARE(record.str_cad_rg, QStringLiteral("12.345.678-9"));
    // Area code, one blank, then the number without its hyphen. The RG above, in contrast, keeps
    // its punctuation.
    QCOMPARE(record.str_cad_fone1, QStringLiteral("19 987654321"));
    QCOMPARE(record.str_cad_codscpc, QStringLiteral("205"));
    QCOMPARE(record.n_cad_tarifa, tarifa);
    QCOMPARE(record.str_cad_cpf, isCpf ? in.DocumentDigits : QString());
    QCOMPARE(record.str_cad_cnpj, isCpf ? QString() : in.DocumentDigits);
    QCOMPARE(record.str_cad_cliente, cliente);
}

void TestSocketReport::extrairRotulo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");

    // The 12 characters after the label are a blank, the nine of the name and two more blanks.
    // Trimming leaves the name, and the X lies beyond the width.
    QTest::newRow("after the label, trimmed") << "NOME      : ANA MARIA      X" << "NOME      :" << 12 << 0 << "ANA MARIA";
    QTest::newRow("missing label") << "NOME: ANA" << "MAE:" << 10 << 0 << "";
    QTest::newRow("first occurrence only") << "CEP:111 CEP:222" << "CEP:" << 3 << 0 << "111";
    // A non-zero offset counts from the first character of the label, not from its end: 8 for the
    // label, 13 blanks, 5 for "RUA A" and 3 blanks put "VILA" at 29.
    QTest::newRow("offset from the label's start") << "ENDERECO             RUA A   VILA" << "ENDERECO" << 4
                                                   << 29 << "VILA";
    QTest::newRow("label at the very end") << "XX NASC:" << "NASC:" << 10 << 0 << "";
    QTest::newRow("width past the end") << "NASC:01" << "NASC:" << 10 << 0 << "01";
    QTest::newRow("offset past the end") << "ENDERECO" << "ENDERECO" << 25 << 93 << "";
    QTest::newRow("negative width") << "NASC:01" << "NASC:" << -5 << 0 << "";
    // The NUL at the end has to go as well, which QString::trimmed() alone would not do because
    // NUL is not white space.
    QTest::newRow("control characters trimmed") << QStringLiteral("CEP:\t\n12345\r") + QChar(0) << "CEP:" << 10 << 0
                                                << "12345";
}

void TestSocketReport::extrairRotulo() {
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(int, width);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    // The width parameter is a qint8, so widths in the rows must stay between -128 and 127 or the
    // cast would change them.
    QCOMPARE(ExtrairRotulo(text, label, qint8(width), offset), expected);
}

// In the expected lists "antes" means the layout did not write the field, and an empty string
// means it did and found nothing.
void TestSocketReport::cadastroByLayout_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected"); // nome, nascimento, mae, fantasia, endereco, bairro, cidade, cep,
                                               // inscrestadual, cnae, ini_atividades, conjuge

    const QStringList sintese{
        QStringLiteral("--------- SINTESE CADASTRAL ---------"),
        QStringLiteral("NOME      : JOSE DA SILVA CONCEICAO"),
        QStringLiteral("NASCIMENTO:05JAN1980"),
        QStringLiteral("MAE       : ANA LUCIA DA SILVA"),
        QStringLiteral("ENDERECO: RUA BARAO DE JAGUARA, 920"),
        QStringLiteral("BAIRRO: CENTRO                          CIDADE: SP-SAO PAULO"),
        QStringLiteral("CEP:12.345-678"),
        QStringLiteral("FUNDACAO:12ago2001"),
        QStringLiteral("Conjuge:      MARIA DE FATIMA CONCEICAO")};
    // Besides the dates (05JAN1980 becomes 05/01/1980, and the lower-case 12ago2001 becomes
    // 12/08/2001), the city loses its "SP-" prefix and the CEP its hyphen.
    QTest::newRow("sintese cadastral: month dates rewritten")
        << SocketBlock(u'0', u'0', sintese)
        << QStringList{"JOSE DA SILVA CONCEICAO", "05/01/1980", "ANA LUCIA DA SILVA", "", "RUA BARAO DE JAGUARA, 920",
                       "CENTRO", "SAO PAULO", "12.345678", "", "", "12/08/2001", "MARIA DE FATIMA CONCEICAO"};

    // The same lines under another title, whose name label is one blank shorter. Dates now stay as
    // sent, and the address fields keep their old values although their labels are present,
    // because the phone section is missing.
    QStringList informacoes = sintese;
    informacoes[0] = QStringLiteral("--------- INFORMACOES CADASTRAIS ---------");
    informacoes[1] = QStringLiteral("NOME     : JOSE DA SILVA CONCEICAO");
    QTest::newRow("informacoes cadastrais without its phone section")
        << SocketBlock(u'0', u'0', informacoes)
        << QStringList{"JOSE DA SILVA CONCEICAO", "05JAN1980", "ANA LUCIA DA SILVA", "", "antes", "antes", "antes",
                       "antes", "", "", "12ago2001", "MARIA DE FATIMA CONCEICAO"};

    QTest::newRow("identificacao: address by offsets under the phone confirmation")
        << SocketBlock(u'0', u'0', fixtureLines(QStringLiteral("identificacao.txt")))
        << QStringList{"TRANSPORTES RIO CLARO LTDA", "10FEV1990", "", "RIO CLARO CARGAS", "RUA DAS PALMEIRAS, 77",
                       "VILA OPERARIA", "UBERLANDIA", "38.400100", "12.3456", "4930202", "02051998", "antes"};

    QTest::newRow("fonetica: name and the city after the district's address label")
        << SocketBlock(u'0', u'0', fixtureLines(QStringLiteral("fonetica.txt")))
        << QStringList{"PADARIA PAO DOURADO ME", "antes", "antes", "antes", "antes", "antes", "PETROPOLIS", "antes",
                       "antes", "antes", "antes", "antes"};

    // Labels at the very end of the answer: nothing is read beyond it (the section leaves out the
    // answer's last character, here the colon of the last label).
    QTest::newRow("labels at the end of the answer")
        << QStringLiteral("SINTESE CADASTRAL NOME      :") + QStringLiteral(" ZE") + QStringLiteral(" CIDADE:")
        << QStringList{"ZE CIDADE", "", "", "", "", "", "", "", "", "", "", "antes"};
}

void TestSocketReport::cadastroByLayout() {
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    ConsultationRecord record;
    // Every field starts with a marker, since starting them empty would make a cleared field look
    // the same as an untouched one.
    for (QString* v : {&record.str_cad_nome, &record.str_cad_nascimento, &record.str_cad_mae, &record.str_cad_fantasia,
                       &record.str_cad_endereco, &record.str_cad_bairro, &record.str_cad_cidade, &record.str_cad_cep,
                       &record.str_cad_inscrestadual, &record.str_cad_cnae, &record.str_cad_ini_atividades,
                       &record.str_cad_conjuge})
        *v = QStringLiteral("antes");
    ExtrairCadastro(answer, record);
    const QStringList got{record.str_cad_nome,     record.str_cad_nascimento,     record.str_cad_mae,
                          record.str_cad_fantasia, record.str_cad_endereco,       record.str_cad_bairro,
                          record.str_cad_cidade,   record.str_cad_cep,            record.str_cad_inscrestadual,
                          record.str_cad_cnae,     record.str_cad_ini_atividades, record.str_cad_conjuge};
    QCOMPARE(got, expected);
}

// Name and city are labelled in the answer but no layout title comes before them, so both keep
// their values. The spouse is read whatever the layout, and is cut to 50 characters: 70 were sent.
void TestSocketReport::cadastroWithoutTitleTouchesOnlyTheSpouse() {
    ConsultationRecord record;
    record.str_cad_nome = QStringLiteral("ANTERIOR");
    record.str_cad_cidade = QStringLiteral("CAMPINAS");
    ExtrairCadastro(SocketBlock(u'0', u'0',
                          {QStringLiteral("NOME      : OUTRO NOME"), QStringLiteral("CIDADE: SANTOS"),
                           QStringLiteral("Conjuge:      ") + QString(70, u'X')}),
                    record);
    QCOMPARE(record.str_cad_nome, QStringLiteral("ANTERIOR"));
    QCOMPARE(record.str_cad_cidade, QStringLiteral("CAMPINAS"));
    QCOMPARE(record.str_cad_conjuge, QString(50, u'X'));

    LimparCadastro(record);
    QVERIFY(record.str_cad_nome.isEmpty() && record.str_cad_cidade.isEmpty() && record.str_cad_conjuge.isEmpty());
}

// The code under test writes files and records, so an application object without a GUI is enough.
// The moc include has to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSocketReport)
#include "tst_socketreport.moc"
