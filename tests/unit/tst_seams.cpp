// The replaceable pieces: a guard puts the previous piece back however its scope ends, and a window
// that does not exist yet says so instead of answering for the operator.
#include "AlertRecorder.h"
#include "ScriptedDialogs.h"
#include "controller/ScpcError.h"
#include "harness/HeadlessView.h"
#include "workflow/ReportDisplay.h"

#include <QTest>

#include <stdexcept>

using namespace scpc;
using namespace scpc::test;
using namespace scpc::harness;

class TestSeams : public QObject {
    Q_OBJECT
private slots:
    void guardsRestoreWhenAScopeIsLeftByAnException() {
        // Read before any guard exists, so the comparison after the catch does not depend on what
        // the default pause happens to be.
        const int before = ReportPauseMs();
        HeadlessView view;
        try {
            const ScopedReportPause pause(0);
            AlertRecorder alerts;
            ShowReportPage(view, QStringLiteral("/loja/Resposta.html"), QByteArrayLiteral("<html></html>"));
            throw std::runtime_error("a check failed half-way");
        } catch (const std::runtime_error&) {
        }
        // Unwinding has already destroyed the pause guard and the recorder when the handler is
        // entered, so this reads the value left behind by the guard's destructor.
        QCOMPARE(ReportPauseMs(), before);
        AlertRecorder outer;
        {
            AlertRecorder inner;
            ShowAlert(nullptr, QStringLiteral("interna"), AlertKind::Error);
            QCOMPARE(inner.count(), 1);
        }
        // The inner recorder is gone: the outer one hears again.
        ShowAlert(nullptr, QStringLiteral("externa"), AlertKind::Success);
        // One, not two: "interna" went to the inner recorder alone, although the outer one was
        // alive at the time.
        QCOMPARE(outer.count(), 1);
        QCOMPARE(outer.last().message, QStringLiteral("externa"));
        // The view is declared outside the try block, so the page shown before the throw is still
        // on record here.
        QCOMPARE(view.m_reports, QStringList{QStringLiteral("/loja/Resposta.html")});
    }

    void windowsNotYetBuiltRefuseClearly() {
        ComplementData data;
        QueryTypeList types;
        // True only for an ScpcError whose message holds the expected phrase. A normal return
        // gives false, and any other exception type escapes and fails the test.
        const auto refuses = [](const std::function<void()>& run) {
            try {
                run();
            } catch (const ScpcError& error) {
                return error.message().contains(QStringLiteral("não está disponível"));
            }
            return false;
        };
        QVERIFY(refuses([] { RunDecisionConfirmation(nullptr, QStringLiteral("Liberado")); }));
        QVERIFY(refuses([&data] { RunComplementWindow(nullptr, {}, data); }));
        QVERIFY(refuses([&types] { RunCatalogueWindow(nullptr, QStringLiteral("CPF"), QString(), types); }));
    }

    void scriptedAnswersReachTheCaller() {
        {
            // The answers are used up in order: false for "Bloqueado", then true for "Liberado".
            // asked() lists the questions in that same order.
            ScriptedConfirmation confirmation({false, true});
            QVERIFY(!RunDecisionConfirmation(nullptr, QStringLiteral("Bloqueado")));
            QVERIFY(RunDecisionConfirmation(nullptr, QStringLiteral("Liberado")));
            QCOMPARE(confirmation.asked(), QStringList({"Bloqueado", "Liberado"}));
        }
        ComplementData data;
        data.CEP = QStringLiteral("01310-100");
        // Changes Valor alone, so the CEP set above shows whether the other fields come through
        // untouched.
        const auto typeAmount = [](ComplementData& fields) { fields.Valor = QStringLiteral("150,00"); };
        {
            // Going back leaves the caller's values as they were, whatever was typed.
            ScriptedComplement back(false, typeAmount);
            QVERIFY(!RunComplementWindow(nullptr, {QStringLiteral(";Valor-0060"), QStringLiteral("LOJA"), {}}, data));
            QCOMPARE(data.Valor, QStringLiteral("0,00"));
            QCOMPARE(back.prefilled().value(0).CEP, QStringLiteral("01310-100"));
        }
        // The earlier script's scope has closed, so this one answers. The edit is the same as
        // before, but with true it is kept: Valor goes from 0,00 to 150,00.
        ScriptedComplement proceed(true, typeAmount);
        QVERIFY(RunComplementWindow(nullptr, {QStringLiteral(";Valor-0060"), QStringLiteral("LOJA"), {}}, data));
        QCOMPARE(data.Valor, QStringLiteral("150,00"));
        QCOMPARE(data.CEP, QStringLiteral("01310-100"));
        QCOMPARE(proceed.requests().value(0).wOpcoes, QStringLiteral(";Valor-0060"));
    }
};

QTEST_GUILESS_MAIN(TestSeams)
#include "tst_seams.moc"
