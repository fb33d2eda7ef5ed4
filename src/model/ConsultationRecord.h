#pragma once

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

} // namespace scpc
