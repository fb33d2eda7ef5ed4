// What a screen reader is told about the windows: every control that acts is a button (or what it is)
// with its Portuguese name, surfaces are unnamed, and a button can be pressed through the reader.
#include "controller/Platform.h"
#include "dao/DAO.Catalogue.h"
#include "harness/TestDb.h"
#include "views/ClickRect.h"
#include "views/View.Alert.h"
#include "views/View.Complemento.h"
#include "views/View.Confirmar.h"
#include "views/View.Consultas.h"
#include "views/View.uSerasa.h"
#include "workflow/CatalogueRules.h"

#include <QAccessible>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

using namespace scpc;
using namespace scpc::harness;

namespace {

QAccessibleInterface* accessibleOf(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    // One database copy for every window; the main window and the dialogs stay up for the whole run.
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<ScopedProgramDirectory> m_programDir;
    QueryTypeList m_catalogue;
    std::map<QString, QPointer<QWidget>> m_windows;

    QWidget* window(const QString& key) const { return m_windows.at(key).data(); }
    QWidget* control(const QString& key, const QString& objectName) const {
        QWidget* top = window(key);
        return top->objectName() == objectName ? top : top->findChild<QWidget*>(objectName);
    }
    static void addWindowColumn() { QTest::addColumn<QString>("window"); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void controlsHaveTheirRoleAndName_data();
    void controlsHaveTheirRoleAndName();
    void everyClickableRectangleIsANamedButton_data();
    void everyClickableRectangleIsANamedButton();
    void pressingThroughTheReaderClicks_data();
    void pressingThroughTheReaderClicks();
    void aDisabledButtonCannotBePressed();
    void theDocumentFieldIsNamedByTheChosenKind();
};

void TestAccessibility::initTestCase() {
    m_db = std::make_unique<TestDb>();
    m_programDir = std::make_unique<ScopedProgramDirectory>(m_db->dir());

    auto* form = new TfrmSerasa;
    form->FormCreate({"1", "5", m_db->alias(), "", "Consulta", "1"});
    m_windows["main"] = form;
    m_windows["alert"] = new TFrmAlert(nullptr, QStringLiteral("Documento inválido."), QStringLiteral("error"));
    m_windows["confirmar"] = new TFrmConfirmar(nullptr, QStringLiteral("Liberado"));
    m_windows["complemento"] =
        new TFrmComplemento(nullptr, QStringLiteral(";DadosCheque-0257;Razão-0060;X_Anvisa"), QStringLiteral("TESTE"));
    m_catalogue = ListQueryTypes(CataloguePersonKind(QStringLiteral("CPF")), m_db->alias());
    m_windows["consultas"] = new TFrmConsultas(nullptr, QStringLiteral("CPF"), m_db->alias(), m_catalogue);
}

void TestAccessibility::cleanupTestCase() {
    for (auto& [key, window] : m_windows)
        delete window.data();
    m_windows.clear();
    m_programDir.reset();
    m_db.reset();
}

void TestAccessibility::controlsHaveTheirRoleAndName_data() {
    addWindowColumn();
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    const auto row = [](const char* window, const char* objectName, QAccessible::Role role, const QString& name) {
        QTest::addRow("%s %s", window, objectName)
            << QString::fromLatin1(window) << QString::fromLatin1(objectName) << role << name;
    };
    using R = QAccessible::Role;
    // The main window: the buttons by their text (both lines of a decision), the icons by their tooltip.
    row("main", "frmSerasa", R::Window, "Tavrino - Consulta SCPC");
    row("main", "rtConsultar", R::Button, "Consultar");
    row("main", "rtSair", R::Button, "Sair");
    row("main", "rtLiberar", R::Button, "Crédito Liberado Não Constam Ocorrências");
    row("main", "rtBloquear", R::Button, "Crédito Bloqueado Constam Ocorrências");
    row("main", "RectClose", R::Button, "Fechar");
    row("main", "RectMinimize", R::Button, "Minimizar");
    row("main", "ImgPesquisa", R::Button, "Definir a consulta padrão e as tarifas");
    row("main", "btImprimir", R::Button, "Imprimir o relatório");
    row("main", "btSalvarPdf", R::Button, "Salvar o relatório como PDF");
    row("main", "WebBrowser1", R::Document, "Relatório da consulta");
    row("main", "edLocalizar", R::EditableText, "Localizar:");
    row("main", "btProxima", R::Button, "Próxima (F3)");
    row("main", "eCPF", R::EditableText, "CPF");
    row("main", "rbCNPJ", R::RadioButton, "CNPJ");
    row("main", "mmEspecficacao", R::EditableText, "Especificação da Consulta");
    // Surfaces say nothing, so the reader passes over them to what they hold.
    row("main", "RecWeb", R::Client, "");
    row("main", "Rect_Codigo", R::Client, "");
    row("main", "RecIcones", R::Client, "");

    row("alert", "FrmAlert", R::Dialog, "Erro");
    row("alert", "Button1", R::Button, "Ok");

    row("confirmar", "FrmConfirmar", R::Dialog, "Determinação do Operador");
    row("confirmar", "Rectangle9", R::Button, "Confirmar");
    row("confirmar", "Rectangle22", R::Button, "Retornar");
    row("confirmar", "Image1", R::Button, "Fechar");
    row("confirmar", "rctModal", R::Client, "");

    row("complemento", "FrmComplemento", R::Dialog, "Dados Complementares");
    row("complemento", "Rectangle9", R::Button, "Prosseguir");
    row("complemento", "Rectangle22", R::Button, "Retornar");
    row("complemento", "Image1", R::Button, "Fechar");
    row("complemento", "eBanco", R::EditableText, "Banco");
    row("complemento", "eRazao", R::EditableText, "Razão Social (Obrigatório)");
    row("complemento", "swAnvisa", R::CheckBox, "Anvisa");

    row("consultas", "FrmConsultas", R::Dialog, "Definir Consulta SCPC Padrão - CPF");
    row("consultas", "Rectangle22", R::Button, "Retornar");
    row("consultas", "Image1", R::Button, "Fechar");
    row("consultas", "Col1_353", R::CheckBox, "Padrão (353)");
    row("consultas", "Col4_353", R::EditableText, "Tarifa (353)");
    row("consultas", "mmEspecificacao2", R::EditableText, "Especificação da Consulta");
    // The bar the window is dragged by is no button.
    row("consultas", "lySair", R::Client, "");
}

void TestAccessibility::controlsHaveTheirRoleAndName() {
    QFETCH(QString, window);
    QFETCH(QString, objectName);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QAccessibleInterface* accessible = accessibleOf(control(window, objectName));
    QVERIFY2(accessible, qPrintable(objectName));
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TestAccessibility::everyClickableRectangleIsANamedButton_data() {
    addWindowColumn();
    for (const char* key : {"main", "confirmar", "complemento", "consultas"})
        QTest::newRow(key) << QString::fromLatin1(key);
}

// Whatever looks clickable (the hand cursor) or takes the keyboard must be announced as a button with a
// name and a press; everything else must not pretend to be one. A button added without being declared
// fails here.
void TestAccessibility::everyClickableRectangleIsANamedButton() {
    QFETCH(QString, window);
    const QList<TClickRect*> rects = this->window(window)->findChildren<TClickRect*>();
    QVERIFY(!rects.isEmpty());
    int buttons = 0;
    for (TClickRect* rect : rects) {
        const bool looksClickable =
            (rect->testAttribute(Qt::WA_SetCursor) && rect->cursor().shape() == Qt::PointingHandCursor) ||
            rect->focusPolicy() != Qt::NoFocus;
        QAccessibleInterface* accessible = accessibleOf(rect);
        QVERIFY(accessible);
        const QString what = rect->objectName() + QLatin1Char('/') + rect->parentWidget()->objectName();
        const QStringList actions = accessible->actionInterface()->actionNames();
        if (looksClickable) {
            ++buttons;
            QVERIFY2(accessible->role() == QAccessible::Button, qPrintable(what));
            QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(what));
            QVERIFY2(actions.contains(QAccessibleActionInterface::pressAction()), qPrintable(what));
        } else {
            QVERIFY2(accessible->role() != QAccessible::Button, qPrintable(what));
            QVERIFY2(accessible->text(QAccessible::Name).isEmpty(), qPrintable(what));
            QVERIFY2(!actions.contains(QAccessibleActionInterface::pressAction()), qPrintable(what));
        }
    }
    QVERIFY2(buttons > 0, qPrintable(window));
}

void TestAccessibility::pressingThroughTheReaderClicks_data() {
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("answer");
    QTest::newRow("Confirmar") << "Rectangle9" << 1;
    QTest::newRow("Retornar") << "Rectangle22" << 0;
    QTest::newRow("close icon") << "Image1" << 0;
}

// On a window of its own, so that the answer given is this row's alone.
void TestAccessibility::pressingThroughTheReaderClicks() {
    QFETCH(QString, objectName);
    QFETCH(int, answer);
    TFrmConfirmar confirmar(nullptr, QStringLiteral("Bloqueado"));
    confirmar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&confirmar));
    QSignalSpy finished(&confirmar, &QDialog::finished);

    QAccessibleInterface* accessible = accessibleOf(confirmar.findChild<TClickRect*>(objectName));
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The reader is answered first and the click follows from the event loop: a button that opens a modal
    // window would otherwise hold the reader's call until that window closed.
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), answer);
    QVERIFY(!confirmar.isVisible());
}

// On the decision page the way out is closed: the reader must hear it and must not get through it.
void TestAccessibility::aDisabledButtonCannotBePressed() {
    auto* form = static_cast<TfrmSerasa*>(window("main"));
    auto* closeIcon = form->findChild<TClickRect*>(QStringLiteral("RectClose"));
    QVERIFY(closeIcon);
    form->SetCloseMinimiseEnabled(false);
    const auto reopen = qScopeGuard([form] { form->SetCloseMinimiseEnabled(true); });
    QSignalSpy clicked(closeIcon, &TClickRect::clicked);

    QAccessibleInterface* accessible = accessibleOf(closeIcon);
    QVERIFY(accessible->state().disabled);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QVERIFY(!accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), 0);
}

// The field has no caption of its own: the kind checked above it says what goes in, and follows a switch.
void TestAccessibility::theDocumentFieldIsNamedByTheChosenKind() {
    QWidget* form = window("main");
    auto* cpf = form->findChild<QRadioButton*>(QStringLiteral("rbCPF"));
    auto* cnpj = form->findChild<QRadioButton*>(QStringLiteral("rbCNPJ"));
    QAccessibleInterface* field = accessibleOf(form->findChild<QWidget*>(QStringLiteral("eCPF")));
    QVERIFY(cpf && cnpj && field);

    cnpj->click();
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("CNPJ"));
    cpf->click();
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("CPF"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
