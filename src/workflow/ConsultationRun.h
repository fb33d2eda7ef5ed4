#pragma once

#include "model/ComplementData.h"
#include "model/ConsultationRecord.h"
#include "model/QueryType.h"
#include "workflow/Launch.h"

#include <QString>

namespace scpc {

// Everything one run of the module knows, in one value: what the host handed over, what start-up read,
// the consultation under way and the bureau's last answer. The main window owns one and passes it by
// reference; start-up, the channels, the renderers and the pipeline read and write it without a window.
struct ConsultationRun {
    // --- read once at start-up ---
    LaunchContext Launch;
    StartupSettings Settings;
    // The catalogue of the chosen document kind; its cursor marks the chosen type.
    QueryTypeList QueryTypes;

    // --- the document being consulted ---
    // The document field's text as typed (mask included) and its kind: true CPF, false CNPJ.
    QString DocumentText;
    bool DocumentIsCpf = true;
    // The validated document without punctuation, kept by the last successful validation.
    QString DocumentDigits;
    // The chosen item of the type list as the window showed it when "Consultar" was clicked (code,
    // " - ", description): the audit entries and the repeat message quote it.
    QString ChosenTypeItem;

    // --- the consultation under way ---
    ComplementData Complement;
    // The customer found by the last lookup (empty when none) and whether there was one.
    QString CustomerCode;
    bool CustomerKnown = false;
    ConsultationRecord Record;
    // True while a request has been handed to a channel and its outcome is pending: a second
    // "Consultar" is ignored meanwhile.
    bool wUmClick = false;
    // True once the operator's decision is in the host's row: it is final for this run.
    bool DecisionWritten = false;

    // --- the bureau's last answer, kept until the next consultation ---
    // The XML channel's answer document as text (what the answer index is built from).
    QString XmlAnswer;
    // The socket channel's request line and its raw answer (every block, joined).
    QString RequisicaoSocket;
    QString RespostaSocket;

    bool IsResultMode() const { return Launch.Mode == QStringLiteral("Resultado"); }
    bool IsChequeMode() const { return Launch.Mode == QStringLiteral("Cheque"); }
    // "F" or "J" for the document kind now chosen.
    QString ChosenPersonKind() const { return DocumentIsCpf ? QStringLiteral("F") : QStringLiteral("J"); }
};

} // namespace scpc
