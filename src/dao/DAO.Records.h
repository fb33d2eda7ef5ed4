#pragma once

#include "dao/ComplementData.h"
#include "dao/DAO.Connection.h"

#include <QString>

namespace scpc {

// The values for the host's consultation row (tbl_retornoconsultasserasa), one per column. Kept for the
// whole run; each consultation overwrites what it produces.
struct ConsultationRecord {
    QString str_cad_codscpc;
    QString str_definicao;
    QString str_cad_cliente;
    QString str_cad_nome;
    QString str_cad_cnpj;
    QString str_cad_cpf;
    QString str_cad_rg;
    QString str_cad_codigo;
    QString str_cad_conjuge;
    QString str_cad_mae;
    QString str_cad_endereco;
    QString str_cad_bairro;
    QString str_cad_cidade;
    QString str_cad_fone1;
    QString str_cad_fone2;
    QString str_cad_inscrestadual;
    QString str_cad_fantasia;
    QString str_cad_cep;
    QString str_cad_numero;
    QString str_cad_complemento;
    QString str_cad_cnae;
    QString str_cad_ini_atividades;
    QString str_cad_nascimento;
    double n_cad_tarifa = 0;
    QString m_stringdedados;
    QString m_stringdedados_Input;
    QString STR_FISICO_JURIDICO;
    QString str_constamrestricoes;
};

// Writes every value of the record into the row ConsultationId and gives the number of rows written. A
// key the host never inserted (0) matches nothing and is not an error here: the caller decides.
int WriteConsultationRecord(const ConsultationRecord& record, int ConsultationId, const QString& DatabaseName);

// str_processado := "S" for the row ConsultationId.
void MarkProcessed(int ConsultationId, const QString& DatabaseName);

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

StoredConsultation LoadStoredConsultation(int consultationCode, const QString& DatabaseName);

// Looks the document (as typed, mask allowed) up in the store's customer file of its kind. When found,
// pre-fills DDD, Fone, CEP, Razao, RG, Nascimento and Email of data and sets customerCode; returns
// whether the customer is known (CustomerKnown). A customer not found leaves data untouched and
// customerCode empty.
bool LookUpCustomer(const QString& DatabaseName, const QString& documentText, bool isCpf, ComplementData& data,
                    QString& customerCode);

// The statements of the record write and the customer look-up.
SqlStatement ConsultationRecordStatement(const ConsultationRecord& record, int ConsultationId);
SqlStatement CustomerStatement(const QString& documentText, bool isCpf);

} // namespace scpc
