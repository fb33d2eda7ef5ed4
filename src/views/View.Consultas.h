#pragma once

#include "model/QueryType.h"
#include "views/VeiledDialog.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace scpc {

class TClickRect;

// The catalogue window: one row per consultation type of a person kind, where the operator picks the
// default type and edits the three tariffs. Every change goes to the database at once (there is no save
// button) and into the caller's list, which the window edits in place. A veil over the owner's window
// with a white card that the operator can drag by its top bar; "Retornar" or the close icon closes it,
// and it frees itself once closed.
class TFrmConsultas : public TVeiledDialog {
    Q_OBJECT
public:
    // wOpcoes "CPF" or "CNPJ"; BancoLogado the host database; MTable the main window's list, which must
    // outlive the window.
    TFrmConsultas(QWidget* AOwner, const QString& wOpcoes, const QString& BancoLogado, QueryTypeList& MTable);

    // The columns' widths: check box (after its margin), code, description and the three tariffs.
    static constexpr int kCheckMargin = 18;
    static constexpr int kColumnWidths[6] = {32, 80, 250, 90, 90, 90};
    static constexpr int kRowHeight = 25;
    static constexpr int kCardHeight = 554;

    const QString& CodigoAtual() const { return m_currentCode; }
    const QString& CodigoPadrao() const { return m_defaultCode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // One row of the window: a consultation type's controls, found through this and never by name.
    struct Row {
        QString Code;
        TClickRect* Frame = nullptr; // the row's background, marked while the row is current
        QCheckBox* Default = nullptr;
        QLineEdit* Tariffs[3] = {}; // n_tarifa, n_tarifa_adicional, n_tarifa_score
    };
    // Where a control lies: its row and its column (1 the default mark, 2 code, 3 description, 4–6 the
    // tariffs).
    struct Place {
        qsizetype Row = -1;
        int Column = 0;
    };

    void BuildCard();
    QWidget* BuildHeader(QWidget* parent);
    void BuildRows();
    QWidget* BuildRow(QWidget* parent, const QueryType& type);
    void Track(QWidget* control, qsizetype row, int column);
    Row* RowOf(const QString& code);

    // Handlers of the rows' controls, each given its row's code.
    void RowEnter(const QString& code);
    void RowExit(const QString& code);
    void ColEditExit(const QString& code);
    void Col1Click(const QString& code);
    void ColTariffTyping(QLineEdit* edit);
    void Rectangle22Click();
    void Image1Click();
    void lySairMouseDown(const QPoint& globalPos);
    void lySairMouseMove(const QPoint& globalPos);

    // Saves the row's tariffs when they changed; false when the texts were refused (not a number,
    // negative), so that closing waits until the operator puts them right.
    bool SaveTariffs(const QString& code);
    void ShowTariffs(const QueryType& row);
    void ShowTicks();

    std::vector<Row> m_rows;
    QHash<const QObject*, Place> m_places;
    TClickRect* lySair = nullptr;
    TClickRect* Image1 = nullptr;
    QLabel* lbTitulo = nullptr;
    QWidget* lyCabecalho = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* lbVazio = nullptr; // shown instead of the rows when the kind has no type
    QLabel* lbEspecificacao = nullptr;
    QPlainTextEdit* mmEspecificacao2 = nullptr;
    TClickRect* Rectangle22 = nullptr;

    QString wOpcoes;
    QString BancoLogado;
    QueryTypeList& MTable;
    QString m_personKind;
    QString m_currentCode;
    QString m_defaultCode;
    std::optional<QPoint> m_dragOffset; // where the bar was grabbed, while the card is dragged
};

// Creates the catalogue window over owner's window and shows it modally; returns once it has closed.
void OpenCatalogueWindow(QObject* owner, const QString& wOpcoes, const QString& BancoLogado, QueryTypeList& MTable);

// Makes the catalogue window the one RunCatalogueWindow opens, for the life of the program.
void InstallCatalogueWindow();

} // namespace scpc
