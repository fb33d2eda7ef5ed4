#pragma once

#include "views/ClickRect.h"
#include "views/SlidingPages.h"

#include <QFont>

namespace scpc::htmlview {
class TReportView;
class TFindBar;
}

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace scpc {

// Makes the pictures, animations and style sheet of the windows available (they live in a static
// library, whose resources are not registered on their own). Safe to call any number of times.
void LoadViewResources();

// Roboto at a size in logical pixels.
QFont Roboto(int pixelSize, QFont::Weight weight = QFont::Normal);

// The controls of the main window, built on a plain form: the blue left panel with the two workflow
// pages and the report area with its frame icons on the right.
struct TfrmSerasaUi {
    static constexpr int kDesignWidth = 1050;
    static constexpr int kDesignHeight = 729;

    QWidget* LGeral = nullptr;
    QWidget* LMenuPrincipal = nullptr;
    TSlidingPages* TC_Principal = nullptr;
    QWidget* TbItem_Modulos = nullptr;
    TClickRect* RecMascaraModulos = nullptr;
    QWidget* LModulo_Principal = nullptr;
    QLabel* lblUsuarioRazao = nullptr;
    TClickRect* Rec_Modulos = nullptr;
    QWidget* lyCabacalho = nullptr;
    TClickRect* Rectangle6 = nullptr;
    QLabel* lbTituloConsulta = nullptr;
    QLabel* lbAvisoOperador = nullptr;
    QLabel* lbAvisoConfidencial = nullptr;
    TSlidingPages* TabControl1 = nullptr;

    // Page tiPrincipal: entering a consultation.
    QWidget* tiPrincipal = nullptr;
    TClickRect* Rectangle1 = nullptr;
    QLabel* lbTipoDocumento = nullptr;
    QRadioButton* rbCPF = nullptr;
    QRadioButton* rbCNPJ = nullptr;
    TClickRect* Rect_Codigo = nullptr;
    QLineEdit* eCPF = nullptr;
    QLabel* lbConsultasDisponiveis = nullptr;
    TClickRect* Rectangle2 = nullptr;
    QComboBox* cbConsultas = nullptr;
    TClickRect* ImgPesquisa = nullptr;
    QLabel* lbConsulta = nullptr;
    QLabel* lbEspecificacao = nullptr;
    TClickRect* RectEspecificacao = nullptr;
    QPlainTextEdit* mmEspecficacao = nullptr;
    TClickRect* rtSair = nullptr;
    TClickRect* rtConsultar = nullptr;

    // Page tiConclusao: deciding on the result.
    QWidget* tiConclusao = nullptr;
    TClickRect* Rectangle11 = nullptr;
    QLabel* Label1 = nullptr;
    TClickRect* rtLiberar = nullptr;
    TClickRect* rtBloquear = nullptr;
    QLabel* Label8 = nullptr;
    TClickRect* RectEspecificacao2 = nullptr;
    QPlainTextEdit* mmEspecificacao2 = nullptr;

    // The report area.
    QWidget* LPrincipal = nullptr;
    TClickRect* RecConteudoPrincipal = nullptr;
    TClickRect* RecIcones = nullptr;
    TClickRect* RectMinimize = nullptr;
    TClickRect* RectClose = nullptr;
    TClickRect* RecWeb = nullptr;
    htmlview::TReportView* WebBrowser1 = nullptr;
    TClickRect* RecBotoes = nullptr;
    QToolButton* btImprimir = nullptr;
    QToolButton* btSalvarPdf = nullptr;
    // Finding in the report, at the left of the strip under it.
    htmlview::TFindBar* FindBar = nullptr;

    void setupUi(QWidget* form);

private:
    void setupLeftPanel(QWidget* parent);
    void setupPrincipalPage();
    void setupConclusaoPage();
    void setupReportArea(QWidget* parent);
};

} // namespace scpc
