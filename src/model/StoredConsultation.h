#pragma once

#include <QString>

namespace scpc {

// A consultation the host keeps, with its type and its customer's document.
struct StoredConsultation {
    bool Found = false; // false: no such consultation; every other value is empty
    int N_CODIGOCONSULTA = 0;
    QString STR_CODIGOCLIENTE;
    QString STR_STRINGDEDADOS;
    QString STR_CLIENTE;
    QString Str_DescricaoCompleta;
    QString M_STRINGDEDADOS;
    QString str_viaxml; // as stored: "S" means the answer is XML
    QString CFPCNPJ;    // CNPJ when the customer prefers "J", else CPF
    QString str_codigo_scpc;
    QString m_conteudo_consulta;
};

} // namespace scpc
