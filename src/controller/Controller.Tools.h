#pragma once

#include <QString>

namespace scpc {

// What stands for a bureau password wherever a request is kept or shown after it went out: the host's
// row, the request log. Eight characters, the width of the socket line's password field.
inline const QString kSenhaMascarada = QStringLiteral("********");

// A service address as it may be shown or logged: a user name and password written into it and its
// query (which may carry a key) become "***". Read as text, so an address too broken to parse keeps its
// secrets too.
QString ShownAddress(const QString& address);
// A text (a network library's error, say) with every "scheme://…" address in it shown so.
QString ShownAddresses(const QString& text);

// Positions are 1-based: Copy(s, p, n) is the part of s from position p, n characters long;
// whatever lies beyond the end of s is simply absent (never an error).
QString Copy(const QString& text, qsizetype position, qsizetype count);

// True when the text, without its thousands dots, reads as a number (decimal comma); empty is false.
bool EhNumero(const QString& text);

// The text without any ".".
QString RemoverPontos(const QString& text);

// The text without any "-" or "/".
QString RemoverTracoBarra(const QString& text);

// The text without any ".", "-" or "/": a CPF or CNPJ written with its punctuation becomes its digits.
QString RemoverPontuacao(const QString& text);

// Drops trailing blanks and the leading blanks and zeros, keeping at least the last non-blank character
// ("000" gives "0", blanks only give "").
QString RemoverZerosEsquerda(const QString& text);

// Exactly width characters: cut when longer, blank-padded on the right when shorter.
QString CompletarDireita(const QString& text, int width);

// The text repeated count times; nothing for a count of zero or less.
QString Replicar(const QString& text, qint16 count);

// Zero-padded on the left up to width; a longer text is left whole.
QString CompletarZerosEsquerda(const QString& text, int width);

// "05jan2021" -> "05/01/2021": day, month abbreviation (Portuguese), year; an unknown abbreviation is kept
// upper-cased.
QString ConverterDataMes(const QString& text);

// The text as a WIN1252 column can hold it: every character outside that code page (other scripts,
// emoji, C1 controls, direction marks) becomes one "?", so the database never refuses the value.
QString ParaWin1252(const QString& text);

// From a stored phone number: the area code (characters 1-2) or the number (characters 3-11), trimmed.
QString ParteTelefone(const QString& text, bool codigoArea);

} // namespace scpc
