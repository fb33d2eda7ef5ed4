#pragma once

#include "model/ConsultationRecord.h"

#include <QString>
#include <QStringView>

namespace scpc {

// The value that follows label in text: empty when the label is absent; otherwise width characters
// from the end of the label's first occurrence (offset 0 or less) or from offset characters after its
// start (offset above 0), trimmed of blanks and control characters. Never reads outside the text.
QString ExtrairRotulo(QStringView text, QStringView label, qint8 width, int offset);

// Each reads one registration value from a section of the answer, trying the label variants of the
// bureau's layouts in order and keeping the first that gives something.
QString ExtrairNome(QStringView section);
QString ExtrairNascimento(QStringView section);
QString ExtrairMae(QStringView section);
QString ExtrairFantasia(QStringView section);
QString ExtrairEndereco(QStringView section);
QString ExtrairBairro(QStringView section, int offset);
QString ExtrairCidade(QStringView section, int offset);
QString ExtrairCEP(QStringView section);
QString ExtrairAtividade(QStringView section);
QString ExtrairInscricaoEstadual(QStringView section);
QString ExtrairFundacao(QStringView section);

// Finds the registration section of a text answer by its title and stores what it holds in the
// record's registration values. Values the section's layout does not reach keep what they held.
void ExtrairCadastro(const QString& answer, ConsultationRecord& record);

// Empties the registration values ExtrairCadastro fills, so that a consultation never keeps what an
// earlier one of the same run found for another customer.
void LimparCadastro(ConsultationRecord& record);

} // namespace scpc
