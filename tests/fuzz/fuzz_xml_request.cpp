// Arbitrary complementary values, credentials and document through the SPCA-XML request builder: the
// request parses as XML, its elements read back as the values went in (less what XML cannot carry), and
// a birth date it cannot read is refused with ScpcError, never sent half built.
#include "controller/ScpcError.h"
#include "scpc/xml/SpcaXmlRequest.h"

#include <QHash>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdlib>

using namespace scpc;

namespace {

// Cuts the input into values at each line feed, so that any text file is a seed whose lines are the
// values; a 0xFE byte (which UTF-8 never holds) stands for a line feed inside a value. Every other piece
// is read as UTF-16 so that lone surrogates and noncharacters reach the builder as well.
class Values {
public:
    Values(const uint8_t* data, size_t size) : m_bytes(reinterpret_cast<const char*>(data), qsizetype(size)) {}

    QString Next() {
        if (m_at > m_bytes.size())
            return {};
        qsizetype end = m_bytes.indexOf('\n', m_at);
        if (end < 0)
            end = m_bytes.size();
        QByteArray piece = m_bytes.mid(m_at, end - m_at);
        m_at = end + 1;
        if (++m_count % 2 == 1)
            return QString::fromUtf8(piece.replace('\xFE', '\n'));
        return QString(reinterpret_cast<const QChar*>(piece.constData()), piece.size() / 2);
    }

    bool Flag() {
        const QString v = Next();
        return !v.isEmpty() && (v.at(0).unicode() & 1);
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    int m_count = 0;
};

// What the bureau reads back from a value: characters XML 1.0 cannot hold are gone (an unpaired
// surrogate becomes U+FFFD on the way to code points) and line ends arrive normalised to LF.
QString ReadBack(const QString& value) {
    QString out;
    for (const char32_t c : value.toUcs4()) {
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
            (c >= 0x10000 && c <= 0x10FFFF))
            out += QString::fromUcs4(&c, 1);
    }
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Values v(data, size);
    SpcaXmlRequestInput input;
    input.MemberCode = v.Next();
    input.XmlPassword = v.Next();
    const QString code = v.Next();
    // Half the inputs take the person form, whose elements differ.
    input.ConsultationCode = code.size() == 1 ? kPersonRequestCode : code;
    input.DocumentText = v.Next();
    input.DocumentIsCpf = v.Flag();
    ComplementData& c = input.Complement;
    for (QString* field : {&c.Razao, &c.Banco, &c.Agencia, &c.Conta, &c.C2, &c.Cheque, &c.C3, &c.Quantidade,
                           &c.DDD, &c.Fone})
        *field = v.Next();
    // Mostly a date the builder can read, sometimes whatever the bytes say.
    const QString birth = v.Next();
    c.Nascimento = birth.size() > 12 ? birth : QStringLiteral("%1/%2/19%3")
                                                   .arg(birth.size() % 28 + 1)
                                                   .arg(birth.isEmpty() ? 1 : birth.at(0).unicode() % 12 + 1)
                                                   .arg(birth.size() * 7 % 100, 2, 10, QLatin1Char('0'));
    for (bool* flag : {&c.QuadroSocial, &c.QuadroSocialRestr, &c.Participacao, &c.ParticipacaoRestr, &c.Decisao,
                       &c.Faturamento, &c.LinhaCredito, &c.Anvisa, &c.MesmoEndereco, &c.FolhaCheque})
        *flag = v.Flag();

    QString request;
    try {
        request = BuildSpcaXmlRequest(input);
    } catch (const ScpcError&) {
        if (input.ConsultationCode == kPersonRequestCode)
            std::abort(); // the person form never reads the birth date
        return 0;
    }
    if (request.startsWith(QStringLiteral("<?xml")) || !request.startsWith(QStringLiteral("<SPCA-XML>")))
        std::abort();

    QXmlStreamReader reader(request);
    QHash<QString, QString> texts;
    int roots = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            if (reader.name() == u"SPCA-XML")
                ++roots;
            const QString name = reader.name().toString();
            if (name.startsWith(u"S-") && !name.startsWith(u"S-DEF") && name != u"S-DEFINE-PRODUTO" &&
                name != u"S-SOLICITANTE")
                texts.insert(name, reader.readElementText());
        }
    }
    if (reader.hasError() || roots != 1)
        std::abort();

    const auto expect = [&](const char* name, const QString& value) {
        if (texts.value(QLatin1String(name)) != ReadBack(value))
            std::abort();
    };
    expect("S-CODIGO", input.MemberCode);
    expect("S-SENHA", input.XmlPassword);
    expect("S-CONSULTA", input.ConsultationCode);
    if (input.ConsultationCode == kPersonRequestCode) {
        expect("S-CPF", input.DocumentText);
        return 0;
    }
    expect(input.DocumentIsCpf ? "S-CPF" : "S-CNPJ", input.DocumentText);
    const struct {
        const char* name;
        const QString& value;
    } optional[] = {{"S-NOME", c.Razao},   {"S-BANCO", c.Banco},        {"S-AGENCIA", c.Agencia},
                    {"S-CONTA-CORRENTE", c.Conta}, {"S-CONTA-DIGITO", c.C2}, {"S-CHEQUE", c.Cheque},
                    {"S-CHEQUE-DIGITO", c.C3}, {"S-CHEQUE-QTDE", c.Quantidade}, {"S-DDD-1", c.DDD}};
    for (const auto& field : optional) {
        // An optional element is there exactly when its value is not empty.
        if (texts.contains(QLatin1String(field.name)) != !field.value.isEmpty())
            std::abort();
        if (!field.value.isEmpty())
            expect(field.name, field.value);
    }
    if (!c.DDD.isEmpty())
        expect("S-TELEFONE-1", c.Fone);
    else if (texts.contains(QStringLiteral("S-TELEFONE-1")))
        std::abort();
    return 0;
}
