#pragma once

#include "dao/DAO.Connection.h"
#include "model/ComplementData.h"
#include "model/ConsultationRecord.h"
#include "model/StoredConsultation.h"

#include <QString>

namespace scpc {

// Writes every value of the record into the row ConsultationId and gives the number of rows written. A
// key the host never inserted (0) matches nothing and is not an error here: the caller decides.
int WriteConsultationRecord(const ConsultationRecord& record, int ConsultationId, const QString& DatabaseName);

// str_processado := "S" for the row ConsultationId.
void MarkProcessed(int ConsultationId, const QString& DatabaseName);

StoredConsultation LoadStoredConsultation(int consultationCode, const QString& DatabaseName);

// Looks the document (its digits, as validation kept them) up in the store's customer file of its kind. When found,
// pre-fills DDD, Fone, CEP, Razao, RG, Nascimento and Email of data and sets customerCode; returns
// whether the customer is known (CustomerKnown). A customer not found leaves data untouched and
// customerCode empty.
bool LookUpCustomer(const QString& DatabaseName, const QString& documentDigits, bool isCpf, ComplementData& data,
                    QString& customerCode);

// The statements of the record write and the customer look-up.
SqlStatement ConsultationRecordStatement(const ConsultationRecord& record, int ConsultationId);
SqlStatement CustomerStatement(const QString& documentDigits, bool isCpf);

} // namespace scpc
