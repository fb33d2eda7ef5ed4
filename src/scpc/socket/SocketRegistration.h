#pragma once

#include "dao/DAO.Records.h"

#include <QString>

namespace scpc {

// The value that follows label in text: empty when the label is absent; otherwise width characters
// from the end of the label's first occurrence (offset 0 or less) or from offset characters after its
// start (offset above 0), trimmed of blanks and control characters. Never reads outside the text.
QString ExtrairRotulo(const QString& text, const QString& label, qint8 width, int offset);

// Each reads one registration value from a section of the answer, trying the label variants of the
// bureau's layouts in order and keeping the first that gives something.
QString ExtrairNome(const QString& section);
QString ExtrairNascimento(const QString& section);
QString ExtrairMae(const QString& section);
QString ExtrairFantasia(const QString& section);
QString ExtrairEndereco(const QString& section);
QString ExtrairBairro(const QString& section, int offset);
QString ExtrairCidade(const QString& section, int offset);
QString ExtrairCEP(const QString& section);
QString ExtrairAtividade(const QString& section);
QString ExtrairInscricaoEstadual(const QString& section);
QString ExtrairFundacao(const QString& section);

// Finds the registration section of a text answer by its title and stores what it holds in the
// record's registration values. Values the section's layout does not reach keep what they held.
void ExtrairCadastro(const QString& answer, ConsultationRecord& record);

// Empties the registration values ExtrairCadastro fills, so that a consultation never keeps what an
// earlier one of the same run found for another customer.
void LimparCadastro(ConsultationRecord& record);

} // namespace scpc
