#pragma once

#include <QList>
#include <QString>

namespace scpc::test {

// Company documents as an operator types or pastes them into the CNPJ field, numeric and alphanumeric
// (letters A to Z allowed in the first 12 positions since July 2026), valid and not. The same table feeds
// the mask, the validation, the field, the two requests and whole consultations, so a document is
// carried the same way through every step.
//
// Where the check digits come from (each letter counts as its code less 48: A = 17 ... Z = 42; weights
// 2..9 from the right, then 2 again; r = sum mod 11, digit 0 when r < 2, else 11 - r):
// - 12.ABC.345/01DE-35 is the Receita Federal's published example of an alphanumeric CNPJ.
// - A1.B2C.3D4/0001-93, worked by hand: base A 1 B 2 C 3 D 4 0 0 0 1 = 17 1 18 2 19 3 20 4 0 0 0 1,
//   weights 5 4 3 2 9 8 7 6 5 4 3 2: 85+4+54+4+171+24+140+24+0+0+0+2 = 508, 508 mod 11 = 2, digit 9;
//   with the 9 appended, weights 6 5 4 3 2 9 8 7 6 5 4 3 2: 102+5+72+6+38+27+160+28+0+0+0+3+18 = 459,
//   459 mod 11 = 8, digit 3.
// - 12.ABC.345/01DF-.. by hand: base 1 2 17 18 19 3 4 5 0 1 20 22, weights 5 4 3 2 9 8 7 6 5 4 3 2:
//   5+8+51+36+171+24+28+30+0+4+60+44 = 461, mod 11 = 10, digit 1; so "-35" is wrong for it.
// - 11.222.333/0001-81 and 45.723.174/0001-10 are numeric CNPJs the rest of the tests already use.
struct CnpjCase {
    const char* tag;
    QString typed;   // what reaches the field (keystrokes or a paste)
    QString shown;   // the field's text after the mask
    QString bare;    // DocumentDigits when valid, the characters that travel downstream; empty when not
    QString message; // the refusal when not valid
};

inline QList<CnpjCase> CnpjCases() {
    const QString invalid = QStringLiteral("CNPJ Inválido");
    return {
        {"numeric", "11222333000181", "11.222.333/0001-81", "11222333000181", {}},
        {"numeric, check digit 0", "45723174000110", "45.723.174/0001-10", "45723174000110", {}},
        {"numeric, last digit changed", "11222333000182", "11.222.333/0001-82", {}, invalid},
        {"numeric of one repeated digit", "00000000000000", "00.000.000/0000-00", "00000000000000", {}},
        {"alphanumeric, published example", "12ABC34501DE35", "12.ABC.345/01DE-35", "12ABC34501DE35", {}},
        {"alphanumeric, lower case", "12abc34501de35", "12.ABC.345/01DE-35", "12ABC34501DE35", {}},
        {"alphanumeric, pasted with its mask", "12.ABC.345/01DE-35", "12.ABC.345/01DE-35", "12ABC34501DE35", {}},
        {"alphanumeric, stray symbols dropped", "12-abc 345#01de.35", "12.ABC.345/01DE-35", "12ABC34501DE35", {}},
        {"alphanumeric, worked by hand", "A1B2C3D4000193", "A1.B2C.3D4/0001-93", "A1B2C3D4000193", {}},
        {"alphanumeric, last digit changed", "12ABC34501DE36", "12.ABC.345/01DE-36", {}, invalid},
        {"alphanumeric, a letter changed", "12ABC34501DF35", "12.ABC.345/01DF-35", {}, invalid},
        // The check digits are numbers: a letter typed there is dropped, the next digit takes its place.
        {"letter on a check digit dropped", "12ABC34501DE3A5", "12.ABC.345/01DE-35", "12ABC34501DE35", {}},
        {"letters only leave the check digits out", "ABCDEFGHIJKLMN", "AB.CDE.FGH/IJKL", {},
         QStringLiteral("O CNPJ deve ter 14 carateres")},
    };
}

} // namespace scpc::test
