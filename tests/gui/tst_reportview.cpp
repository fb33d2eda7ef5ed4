// A report page written by the module and shown in the main window's browser.
#include "AlertRecorder.h"
#include "Controls.h"
#include "ScriptedDialogs.h"
#include "controller/Platform.h"
#include "harness/BureauSandbox.h"
#include "harness/TestDb.h"
#include "htmlview/ReportView.h"
#include "report/ReportPageFile.h"
#include "XmlFixturePage.h"
#include "views/ClickRect.h"
#include "views/SlidingPages.h"
#include "views/StationPreferences.h"
#include "views/View.uSerasa.h"
#include "workflow/ReportDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QComboBox>
#include <QStringDecoder>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace scpc;
using namespace scpc::harness;
using namespace scpc::test;

// Drives the real main window against a temporary database and looks at what its report browser
// ends up showing. Most tests build a page with WriteReportHead and WriteErrorBlock, close it and
// hand its path and bytes to ShowReportPage; the two-station test instead lets the modules consult
// a sandboxed bureau or reopen stored consultations. The window's browser and buttons are found by
// object name, so renaming a widget breaks these tests at run time, not when compiling.
class TestReportView : public QObject {
    Q_OBJECT
    // No pause after a page while the test object lives.
    ScopedReportPause m_noPause{0};

private slots:
    void pagesAreShownByPathWithTheirAccents() {
        // The order of these three objects matters here and in the other tests: C++ destroys them
        // in reverse, so the window goes first, while the program directory and the database it
        // was opened on are still in place.
        TestDb db;
        const ScopedProgramDirectory programDir(db.dir());
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
        const auto* browser = form.findChild<htmlview::TReportView*>(QStringLiteral("WebBrowser1"));
        QVERIFY(browser);

        const ReportContext context{QDateTime::currentDateTime(), 1};
        // Two rounds through one window. The first message carries markup as well as accents and
        // an en dash, so finding it whole in Text() proves that the tags were escaped and shown as
        // characters, not taken as formatting.
        for (const QString& message : {QStringLiteral("Situação do CPF – irregular <b>não</b>"),
                                       QStringLiteral("Segunda página: ação concluída")}) {
            auto page = WriteReportHead(QStringLiteral("<resposta/>"), context);
            WriteErrorBlock(*page, message, XmlPageStyle);
            page->Close();
            ShowReportPage(form, page->Path(), page->Bytes());

            // The same file shown again must show the new page, escaped text and all.
            QVERIFY2(browser->Text().contains(message), qPrintable(browser->Text()));
        }
    }

    // Each row gives two different customers and one text that only that customer's page should
    // show. The code column is empty in result mode, because the start helper returns there before
    // it chooses a consultation type.
    void twoModulesInOneFolderShowTheirOwnPages_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("first"); // the document, or the stored consultation in result mode
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("secondText");
        QTest::newRow("XML") << "Consulta" << "222" << "52998224725" << "11144477735" << "529.982.247-25"
                             << "111.444.777-35";
        // This row expects names where the XML row expects formatted documents: for 52998224725
        // the first window must show JOSE DA SILVA CONCEICAO, and for 12345678909 the other must
        // show MARIA APARECIDA GONCALVES.
        QTest::newRow("socket") << "Consulta" << "205" << "52998224725" << "12345678909"
                                << "JOSE DA SILVA CONCEICAO" << "MARIA APARECIDA GONCALVES";
        QTest::newRow("result mode") << "Resultado" << "" << "2" << "4" << "MARIA APARECIDA" << "PADARIA PAO DOURADO";
    }

    // Two stations started from one program folder write the same "Resposta.html". The second replaces it
    // between the first one's writing and showing its page: each window still shows its own customer.
    void twoModulesInOneFolderShowTheirOwnPages() {
        QFETCH(QString, mode);
        QFETCH(QString, code);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, firstText);
        QFETCH(QString, secondText);
        TestDb db;
        const ScopedProgramDirectory sharedFolder(db.dir());
        BureauSandbox sandbox;
        sandbox.PointXmlAddress(db);
        sandbox.PointSocket(db);
        AlertRecorder alerts;
        ScriptedComplement proceed(true);
        const bool consultation = mode == u"Consulta";
        // Opens a window in the row's mode. A consultation takes the document as the fourth
        // argument and still needs a click on rtConsultar; result mode leaves the fourth empty,
        // takes the stored consultation as a seventh, and shows its page with no further step.
        const auto start = [&](TfrmSerasa& form, const QString& argument) {
            form.FormCreate(consultation ? QStringList{"1", "5", db.alias(), argument, mode, "1"}
                                         : QStringList{"1", "5", db.alias(), "", mode, "1", argument});
            if (!consultation)
                return;
            auto* types = control<QComboBox>(form, "cbConsultas");
            // The " - " after the code keeps a longer code with the same beginning from matching.
            // If nothing matches, findText gives -1 and the box is left with no type selected.
            types->setCurrentIndex(types->findText(code + QStringLiteral(" - "), Qt::MatchStartsWith));
        };
        const auto consult = [](TfrmSerasa& form) {
            QTest::mouseClick(control<TClickRect>(form, "rtConsultar"), Qt::LeftButton);
        };

        TfrmSerasa one;
        TfrmSerasa other;
        // In a consultation the other window is made ready beforehand, so that only its click
        // falls in the moment between. In result mode opening the window already shows its report,
        // so that must wait for the hook.
        if (consultation)
            start(other, second);
        bool replaced = false;
        {
            // The other station's module writes (and shows) its page in the moment between.
            const ScopedBeforeReportShown between([&](const QString& path) {
                // The hook is still installed while the other window shows its own page, so it can
                // be entered again from within itself. The first call turns the flag from false to
                // true and goes on; a nested call finds true and returns, which stops the two
                // windows from calling each other without end.
                if (std::exchange(replaced, true))
                    return;
                // A failing QCOMPARE inside a lambda leaves only the lambda, but the failure is
                // still recorded against the test.
                QCOMPARE(path, ReportFilePath());
                consultation ? consult(other) : start(other, second);
            });
            start(one, first);
            if (consultation)
                consult(one);
        }
        // The conditional keeps last() from being called on an empty list, since the message may
        // be built even when the check passes.
        QVERIFY2(alerts.isEmpty(), alerts.isEmpty() ? "" : qPrintable(alerts.last().message));
        // Had the hook not run, nothing would have been replaced and the checks below would prove
        // nothing about sharing the folder.
        QVERIFY(replaced);
        QFile page(ReportFilePath());
        QVERIFY(page.open(QIODevice::ReadOnly));
        // The page file is decoded as Latin-1, one byte to a character. This check establishes the
        // situation under test: the file on disk now belongs to the second station, so the first
        // window cannot be right merely because its page was still there.
        const QString inTheFile = QStringDecoder(QStringDecoder::Latin1).decode(page.readAll());
        QVERIFY2(inTheFile.contains(secondText), "the other station's page is not in the shared file");

        const QString shown = control<htmlview::TReportView>(one, "WebBrowser1")->Text();
        // Both directions are checked for both windows: its own customer is present and the
        // other's is absent, so a page mixing the two would fail as well.
        QVERIFY2(shown.contains(firstText), qPrintable(shown.left(2000)));
        QVERIFY2(!shown.contains(secondText), qPrintable(shown.left(2000)));
        const QString otherShown = control<htmlview::TReportView>(other, "WebBrowser1")->Text();
        QVERIFY2(otherShown.contains(secondText), qPrintable(otherShown.left(2000)));
        QVERIFY2(!otherShown.contains(firstText), qPrintable(otherShown.left(2000)));
    }

    // A large page is laid out away from the window's thread: until it is on screen, "Crédito Liberado" and
    // "Crédito Bloqueado" take no click, so nobody decides on a report not yet seen.
    void noDecisionBeforeTheReportIsShown() {
        TestDb db;
        const ScopedProgramDirectory programDir(db.dir());
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
        form.resize(1280, 900);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* browser = form.findChild<htmlview::TReportView*>(QStringLiteral("WebBrowser1"));
        auto* liberar = form.findChild<QWidget*>(QStringLiteral("rtLiberar"));
        auto* bloquear = form.findChild<QWidget*>(QStringLiteral("rtBloquear"));
        QVERIFY(browser && liberar && bloquear);

        auto page = WriteReportHead(QStringLiteral("<resposta/>"), {QDateTime::currentDateTime(), 1});
        // The filler alone is kLaidOutAtOnce characters, and the markup around it takes the page
        // past that size, so it goes the background way. Being inside an HTML comment, it adds
        // nothing to the visible text.
        page->WriteLine(QStringLiteral("<!-- ") + QString(htmlview::TReportView::kLaidOutAtOnce, u'x') +
                        QStringLiteral(" -->"));
        WriteErrorBlock(*page, QStringLiteral("Relatório grande"), XmlPageStyle);
        page->Close();
        browser->ShowFile(page->Path());
        // These three checks must directly follow ShowFile, before anything runs the event loop;
        // the waiting macro below does run it, and the page may be finished by then.
        QVERIFY(browser->IsLoading());
        QVERIFY(!liberar->isEnabled());
        QVERIFY(!bloquear->isEnabled());
        // The minute is only an upper limit for slow machines; the wait ends as soon as loading
        // does.
        QTRY_VERIFY_WITH_TIMEOUT(!browser->IsLoading(), 60000);
        QVERIFY(browser->HasPage());
        QVERIFY(liberar->isEnabled());
        QVERIFY(bloquear->isEnabled());
    }

    void reportsReadAsPlainText_data() {
        // The answer column names the XML fixture, code is the consultation it is rendered as, and
        // texts are pieces that must appear exactly, including tags such as <b> that came in the
        // bureau's data.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("222") << "answer_222_completo.xml"
                             << "222"
                             << QStringList{"Cadastral Completo", "JOÃO CARLOS DA CONCEIÇÃO", "AFONSO PENA <b>LOJA</b>",
                                            "Grau Parentesco: CÔNJUGE"};
        QTest::newRow("395") << "answer_395.xml"
                             << "395"
                             << QStringList{"Score de Aprovação PF", "<i>ALERTA</i> DOCUMENTO COM RESTRIÇÃO",
                                            "LOJAS PAÇOCA & CIA", "RECUPERAÇÃO JUDICIAL REQUERIDA"};
        QTest::newRow("621") << "answer_621.xml"
                             << "621"
                             << QStringList{"Cadastro Positivo – Lei 12.414/2011", "PADARIA PÃO DE OURO LTDA",
                                            "Assina pela Empresa: NÂO"};
    }

    // Whole reports in the window's browser: the bureau's markup shows as text, accents and the en dash
    // come out right, and no tag or entity of the page is left showing.
    void reportsReadAsPlainText() {
        QFETCH(QString, answer);
        QFETCH(QString, code);
        QFETCH(QStringList, texts);
        TestDb db;
        const ScopedProgramDirectory programDir(db.dir());
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
        const auto* browser = form.findChild<htmlview::TReportView*>(QStringLiteral("WebBrowser1"));
        QVERIFY(browser);

        const RenderedReport report = test::RenderXmlFixture(answer, code);
        // An empty path would mean that no page was written, and an error answer would still give
        // a page, only not the report whose texts are looked for.
        QVERIFY(!report.PagePath.isEmpty());
        QVERIFY(!report.ErrorAnswer);
        ShowReportPage(form, report.PagePath, report.Page);

        const QString shown = browser->Text();
        for (const QString& text : texts)
            QVERIFY2(shown.contains(text), qPrintable(text));
        // Only font tags and entities are searched for, because a plain <b> or <i> is legitimate
        // here: the fixtures carry them as data and the texts above require them to show.
        for (const char* raw : {"<font", "</font>", "&lt;", "&amp;", "&#"})
            QVERIFY2(!shown.contains(QLatin1String(raw)), raw);
        // For a person to look at: SCPC_REPORT_SHOTS=<folder> keeps a picture of each page.
        const QString shots = qEnvironmentVariable("SCPC_REPORT_SHOTS");
        // With the variable unset or empty, the window is never shown. The picture takes the
        // consultation's code as its name, such as 222.png, and the result of saving is not
        // checked.
        if (!shots.isEmpty()) {
            form.resize(1280, 900);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.grab().save(QDir(shots).filePath(code + QStringLiteral(".png")));
        }
    }

    // Printing and saving are offered while a report is shown, by the buttons under it, by Ctrl+P in
    // it and by its menu; never before a report, nor for a page too large to show.
    void printAndSaveFollowTheReport() {
        TestDb db;
        const ScopedProgramDirectory programDir(db.dir());
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* view = form.findChild<htmlview::TReportView*>(QStringLiteral("WebBrowser1"));
        auto* print = form.findChild<QToolButton*>(QStringLiteral("btImprimir"));
        auto* pdf = form.findChild<QToolButton*>(QStringLiteral("btSalvarPdf"));
        QVERIFY(view && print && pdf);
        QVERIFY(!print->isEnabled() && !pdf->isEnabled());
        // StrongFocus lets a button be reached by Tab as well as by a click, so printing and
        // saving do not depend on a mouse.
        QCOMPARE(print->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(pdf->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!print->toolTip().isEmpty() && !pdf->toolTip().isEmpty());

        auto page = WriteReportHead(QStringLiteral("<resposta/>"), {QDateTime::currentDateTime(), 1});
        WriteErrorBlock(*page, QStringLiteral("Relatório para imprimir"), XmlPageStyle);
        page->Close();
        ShowReportPage(form, page->Path(), page->Bytes());
        QVERIFY(QTest::qWaitFor([&] { return view->HasPage(); }));
        QVERIFY(print->isEnabled() && pdf->isEnabled());

        int printAsked = 0;
        QTemporaryDir out;
        const QString target = QDir(out.path()).filePath(QStringLiteral("r.pdf"));
        auto previousPrint = std::exchange(htmlview::TReportView::PrintDialog(), [&](QPrinter&, QWidget*) {
            ++printAsked;
            return false;
        });
        auto previousSave = std::exchange(htmlview::TReportView::SaveDialog(),
                                          [&](QWidget*, const QString&) { return target; });
        QTest::mouseClick(print, Qt::LeftButton);
        // The key press is meant for the report area itself, so the focus is moved there from the
        // button just clicked.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
        QTest::mouseClick(pdf, Qt::LeftButton);
        htmlview::TReportView::PrintDialog() = previousPrint;
        htmlview::TReportView::SaveDialog() = previousSave;
        // One request from the button and one from Ctrl+P; saving must not add a third.
        QCOMPARE(printAsked, 2);
        QVERIFY(QFileInfo(target).size() > 0);

        // A page too large to lay out: the area names a copy of this module's own to open elsewhere, never
        // the shared page file, which may hold another station's page by now.
        const QByteArray huge(htmlview::TReportView::kLargestPage + 1, ' ');
        ShowReportPage(form, ReportFilePath(), huge);
        QVERIFY(!print->isEnabled() && !pdf->isEnabled());
        const QString notice = view->Notice();
        QVERIFY2(!notice.contains(QDir::toNativeSeparators(ReportFilePath())), qPrintable(notice));
        // Takes what stands between the first and second quotation marks: from a notice reading
        // open "/tmp/a.html" elsewhere, it gives /tmp/a.html. With no quotation marks it gives an
        // empty string, which the next check refuses.
        const QString copy = notice.section(u'"', 1, 1);
        QVERIFY2(QFileInfo(copy).isAbsolute(), qPrintable(notice));
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), huge);
        // Closed before the next page is shown, because Windows normally refuses to delete a file
        // that is still open.
        copied.close();
        // Qt may report the current user's rights beside the owner's, so those two bits are masked
        // out. What remains must be exactly owner read and write: mode 0600 passes, while 0644
        // would leave group and other read bits and fail.
        QCOMPARE(QFile::permissions(copy) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The next page takes the copy away.
        ShowReportPage(form, page->Path(), page->Bytes());
        QVERIFY(!QFile::exists(copy));
    }

    // The zoom the operator chose is kept for this station, in the user's settings: the next window opens
    // at it.
    void zoomIsKeptForTheStation() {
        QTemporaryDir settings;
        // Points the preferences at a file in a temporary folder, which starts without a saved
        // zoom and keeps the real user's settings untouched. It outlives both windows, so the
        // second reads what the first stored.
        const ScopedPreferencesFile preferences(QDir(settings.path()).filePath(QStringLiteral("estacao.ini")));
        TestDb db;
        const ScopedProgramDirectory programDir(db.dir());
        {
            TfrmSerasa form;
            form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
            auto* browser = form.findChild<htmlview::TReportView*>(QStringLiteral("WebBrowser1"));
            QVERIFY(browser);
            QCOMPARE(browser->ZoomPercent(), 100);
            // Two steps take the zoom from 100 to 125. The block then ends and destroys this
            // window, so the one opened next can only know 125 from what was stored.
            browser->ZoomIn();
            browser->ZoomIn();
            QCOMPARE(browser->ZoomPercent(), 125);
        }
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
        QCOMPARE(form.findChild<htmlview::TReportView*>(QStringLiteral("WebBrowser1"))->ZoomPercent(), 125);
    }

    // A printed report says whose it is, in result mode too, where the stored document reaches the field
    // after the page is shown.
    void printedReportsNameTheirDocument_data() {
        QTest::addColumn<bool>("resultMode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("header");

        // The typed column is given both with and without punctuation, and the header must come
        // out formatted either way: 11 digits as 529.982.247-25, 14 digits as 11.444.777/0001-61.
        QTest::newRow("consultation") << false << "529.982.247-25" << "529.982.247-25";
        QTest::newRow("result mode") << true << "52998224725" << "529.982.247-25";
        QTest::newRow("company") << true << "11444777000161" << "11.444.777/0001-61";
    }
    void printedReportsNameTheirDocument() {
        QFETCH(bool, resultMode);
        QFETCH(QString, typed);
        QFETCH(QString, header);
        TestDb db;
        const ScopedProgramDirectory programDir(db.dir());
        TfrmSerasa form;
        form.FormCreate({"1", "5", db.alias(), "", "Consulta", "1"});
        auto page = WriteReportHead(QStringLiteral("<resposta/>"), ReportContext{QDateTime::currentDateTime(), 1});
        WriteErrorBlock(*page, QStringLiteral("Relatório"), XmlPageStyle);
        page->Close();
        // The two branches differ in order on purpose. Result mode shows the page first and sets
        // the document afterwards, so the browser's identity has to follow a later change; a
        // consultation has its document before the page.
        if (resultMode) {
            form.SetResultMode();
            form.ShowStoredType(QStringLiteral("Consulta Completa"), QString());
            ShowReportPage(form, page->Path(), page->Bytes());
            form.SetDocumentText(typed);
        } else {
            form.SetDocumentText(typed);
            ShowReportPage(form, page->Path(), page->Bytes());
        }
        const auto* browser = form.findChild<htmlview::TReportView*>(QStringLiteral("WebBrowser1"));
        // Dropping everything but digits turns 529.982.247-25 into 52998224725, so the expected
        // base name is Consulta_52998224725 however the document was typed.
        const QString digits = QString(typed).remove(QRegularExpression(QStringLiteral("\\D")));
        QCOMPARE(browser->Identity().BaseName, QStringLiteral("Consulta_") + digits);
        QVERIFY2(browser->Identity().Header.startsWith(header), qPrintable(browser->Identity().Header));
        // Only the result branch gave the window a type name through ShowStoredType, so only there
        // is the header's ending known.
        if (resultMode)
            QVERIFY(browser->Identity().Header.endsWith(QStringLiteral("Consulta Completa")));
        // Only the beginning of the suggested name is compared, up to the underscore after the
        // digits; what follows is left open.
        QVERIFY(QFileInfo(browser->SuggestedPdfName()).fileName().startsWith(QStringLiteral("Consulta_") + digits + "_"));
    }
};

// Creates the application object that widgets need, then runs the private slots, calling each one
// once for every row its _data slot adds.
QTEST_MAIN(TestReportView)
#include "tst_reportview.moc"
