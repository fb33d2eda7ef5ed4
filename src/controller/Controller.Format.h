#pragma once

#include <QString>

namespace scpc {

// The typing masks; the ordinals are fixed because callers store and pass them as numbers.
enum class TFormato : int {
    CNPJ = 0,
    CPF = 1,
    InscricaoEstadual = 2,
    CNPJorCPF = 3,
    TelefoneFixo = 4,
    Celular = 5,
    Personalizado = 6,
    Valor = 7,
    Money = 8,
    CEP = 9,
    Dt = 10,
    Peso = 11,
};

// The characters "0" to "9" of the text, in order.
QString SomenteNumeros(const QString& text);

// The characters of a CNPJ in the text, in order: since July 2026 the first 12 may be letters A to Z as
// well as digits (lower case is taken as upper case), the two check digits are always digits. Anything
// else is dropped, and so is a letter that would fall on a check digit's place.
QString CaracteresCNPJ(const QString& text);

// Lays the digits into the mask ("#" takes the next digit, anything else is copied); stops after the last
// digit placed, and digits beyond the mask's end are dropped.
QString AplicarMascara(const QString& mask, const QString& digits);

// A CPF (11 characters) or CNPJ (14) laid out as "999.999.999-99" / "99.999.999/9999-99". Every separator
// is written whatever the text's length: an empty text gives the separators alone, a longer one is cut.
QString FormatarCPF(const QString& digits);
QString FormatarCNPJ(const QString& digits);

// The state-registration mask of the state (exact two-letter code) applied to the digits; an unknown
// code gives an empty text.
QString MascaraInscricaoEstadual(const QString& digits, const QString& uf);

// A partial date while fewer than 8 digits are typed; with 8, the date if it exists, else empty.
QString FormatarData(const QString& digits);

// The digits as an amount in cents ("#,##0.00") or a weight in grams ("#,##0.000").
QString FormatarValor(const QString& digits);
QString FormatarPeso(const QString& digits);

// What an edit of the given kind shows for the typed text. Extra is the state code (InscricaoEstadual),
// the mask (Personalizado) or the currency symbol (Money, "R$" when empty).
QString FormatarTexto(const QString& texto, TFormato formato, const QString& extra = {});

} // namespace scpc
