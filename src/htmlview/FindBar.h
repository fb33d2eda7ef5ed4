#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace scpc::htmlview {

class TReportView;

// The small bar that finds text in a report area: a field, "n de m", previous and next, close. It opens
// on the area's Ctrl+F (or "Localizar…"); Enter and F3 go to the next match, Shift+Enter and Shift+F3 to
// the previous one, Esc closes it and gives the focus back to the report. Whoever holds the area places
// the bar (under the report).
class TFindBar : public QWidget {
    Q_OBJECT
public:
    explicit TFindBar(TReportView* view, QWidget* parent = nullptr);

    // Shows the bar with the focus in its field, its text all selected for a new search.
    void Open();
    void Close();
    QLineEdit* Field() const { return m_field; }
    // "n de m", "Nenhum resultado", or empty with nothing sought.
    QString CountText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCount();

    TReportView* m_view;
    QLineEdit* m_field;
    QLabel* m_count;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_close;
};

} // namespace scpc::htmlview
