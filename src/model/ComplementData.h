#pragma once

#include <QString>

namespace scpc {

// The complementary values of the consultation under way.
struct ComplementData {
    QString Banco;
    QString Agencia;
    QString Conta;
    QString C2;
    QString Cheque;
    QString C3;
    QString Quantidade = QStringLiteral("1");
    QString DataCheque;
    QString Valor = QStringLiteral("0,00");
    QString CEP;
    QString DDD;
    QString Fone;
    QString RG;
    QString Email;
    QString Nascimento;
    QString Razao;
    int ScoreOption = -1; // -1: no score option offered; else 0..3
    bool QuadroSocial = false;
    bool QuadroSocialRestr = false;
    bool Participacao = false;
    bool ParticipacaoRestr = false;
    bool Decisao = false;
    bool Faturamento = false;
    bool LinhaCredito = false;
    bool Anvisa = false;
    bool MesmoEndereco = false;
    bool FolhaCheque = false;
};

// Back to the values a new consultation starts with.
inline void ResetComplementData(ComplementData& data) {
    data = ComplementData();
}

} // namespace scpc
