#pragma once

#include "controller/Controller.Format.h" // FormatarCPF, FormatarCNPJ

#include <QString>

namespace scpc {

// Bureau codes and bare digits turned into the texts the report shows. Codes are compared exactly
// as received; every decoder has a fixed answer for a code it does not know.

QString FormatarCEP(const QString& digits);  // 12.345-678
QString DoisUltimos(const QString& text);    // last two characters

QString DecodificarSexo(const QString& code);
QString DecodificarEscolaridade(const QString& code);
QString DecodificarEstadoCivil(const QString& code);
QString DecodificarMoeda(const QString& code);
QString DecodificarSituacaoCPF(const QString& code);
QString DecodificarFalencia(const QString& code); // upper-cased, accents included
QString DecodificarSimNao(const QString& flag);   // the flag's letters a-z are upper-cased first

} // namespace scpc
