#pragma once

#include "model/ComplementData.h"

#include <QString>

namespace scpc {

// The document field as each kind configures it.
struct DocumentFieldSetup {
    int MaxLength;
    QString Prompt;
};

// How the field starts, before the operator ever switches the kind.
DocumentFieldSetup DesignDocumentField();
// What switching to a kind applies: CPF 14 / "999.999.999-99", CNPJ 18 / "99.999.999/9999-99".
DocumentFieldSetup DocumentFieldFor(bool isCpf);

// "F" for a person (CPF), "J" for a company (CNPJ).
QString PersonKindFor(bool isCpf);

// Checks presence, the masked length of the kind and the check digits of the text as typed; raises
// ScpcError with the operator's message, or gives the document without its punctuation (DocumentDigits:
// an alphanumeric CNPJ keeps its letters).
QString ValidateDocument(const QString& text, bool isCpf);

// True for a valid CPF (11 digits) or CNPJ (14 characters: 12 digits or letters A to Z, then 2 check
// digits); raises ScpcError otherwise.
bool CheckDocumentDigits(const QString& digits);

} // namespace scpc
