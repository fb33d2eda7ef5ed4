#pragma once

#include "model/ComplementData.h"
#include "model/ConsultationRecord.h"
#include "model/QueryType.h"
#include "scpc/socket/SocketChannel.h"
#include "workflow/BureauChannels.h"
#include "workflow/Launch.h"

#include <QString>
#include <QStringList>

namespace scpc {

class ConsultationView;

// Everything one run of the module knows, in one value: what the host handed over, what start-up read,
// the consultation under way, the bureau's last answer and the clients that reach the bureau. The main
// window owns one and passes it by reference; start-up, the channels and the pipeline read and write it
// without a window.
struct ConsultationRun {
    ConsultationRun() = default;
    // A run for this launch context, as start-up makes one (tests and benchmarks too).
    explicit ConsultationRun(LaunchContext launch) : CurrentMode(launch.Mode), m_launch(std::move(launch)) {}

    // --- read once at start-up ---
    // What the host handed over. Start-up alone fills it; nothing changes it afterwards.
    const LaunchContext& Launch() const { return m_launch; }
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
    // The launch mode in force: a cheque consultation whose complement window the operator cancelled
    // goes on as an ordinary "Consulta".
    QString CurrentMode;

    // --- the bureau's last answer, kept until the next consultation ---
    // The XML answer is kept once, as the record's m_stringdedados (the host's copy). The socket
    // channel's request line and its raw answer (every block, joined):
    SocketTexts Socket;

    // --- the bureau's clients ---
    BureauChannels Channels;

    bool IsResultMode() const { return m_launch.Mode == QStringLiteral("Resultado"); }
    bool IsChequeMode() const { return CurrentMode == QStringLiteral("Cheque"); }
    // "F" or "J" for the document kind now chosen.
    QString ChosenPersonKind() const { return DocumentIsCpf ? QStringLiteral("F") : QStringLiteral("J"); }

private:
    // Start-up builds the launch context: the arguments, the operator's name, and the document and
    // person kind that result mode and the prefill settle.
    friend void StartRun(ConsultationRun& run, ConsultationView& view, const QStringList& arguments);
    LaunchContext m_launch;
};

} // namespace scpc
