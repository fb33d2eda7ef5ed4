/*
 * Connects a search field and its buttons to a report view that does the actual searching. Text
 * typed in the field goes to the view's Find, and the buttons and keys move between matches. The
 * view answers through signals: FindRequested opens the bar and FindChanged refreshes the count,
 * which is read back from the view. The bar keeps no match state of its own, and it uses the view
 * through a plain pointer, so the view has to exist while the bar is in use.
 */
#include "htmlview/FindBar.h"

#include "htmlview/ReportView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace scpc::htmlview {

namespace {

QToolButton* Button(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    // Without this a click would take the focus from the field, and the keys handled in
    // eventFilter would stop arriving.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TFindBar::TFindBar(TReportView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    setObjectName(QStringLiteral("FindBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("Localizar:"), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("edLocalizar"));
    m_field->setMinimumWidth(220);
    label->setBuddy(m_field);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lbResultados"));
    m_count->setMinimumWidth(110);
    m_previous = Button(this, "btAnterior", QStyle::SP_ArrowUp, QStringLiteral("Anterior (Shift+F3)"));
    m_next = Button(this, "btProxima", QStyle::SP_ArrowDown, QStringLiteral("Próxima (F3)"));
    m_close = Button(this, "btFecharLocalizar", QStyle::SP_DialogCloseButton, QStringLiteral("Fechar a busca (Esc)"));
    row->addWidget(label);
    row->addWidget(m_field);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_count);
    row->addWidget(m_close);
    // An explicit hide keeps the bar from appearing along with its parent; it stays out of sight
    // until Open().
    hide();

    m_field->installEventFilter(this);
    // Every keystroke finds anew, as a browser's find does.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_view->Find(text); });
    connect(m_previous, &QToolButton::clicked, m_view, &TReportView::FindPrevious);
    connect(m_next, &QToolButton::clicked, m_view, &TReportView::FindNext);
    connect(m_close, &QToolButton::clicked, this, &TFindBar::Close);
    connect(m_view, &TReportView::FindRequested, this, &TFindBar::Open);
    connect(m_view, &TReportView::FindChanged, this, &TFindBar::ShowCount);
}

void TFindBar::Open() {
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    // Showing the bar again does not change the text, so textChanged stays silent and the search
    // that Close() cleared has to be started here.
    if (!m_field->text().isEmpty())
        m_view->Find(m_field->text());
}

void TFindBar::Close() {
    hide();
    m_view->ClearFind();
    m_view->setFocus(Qt::OtherFocusReason);
}

QString TFindBar::CountText() const {
    return m_count->text();
}

// CurrentMatch() counts from zero: with five matches and the first one current, the label reads "1
// de 5". An empty field clears the label instead of reporting that nothing was found.
void TFindBar::ShowCount() {
    const int count = m_view->MatchCount();
    if (m_field->text().isEmpty())
        m_count->clear();
    else if (count == 0)
        m_count->setText(QStringLiteral("Nenhum resultado"));
    else
        m_count->setText(QStringLiteral("%1 de %2").arg(m_view->CurrentMatch() + 1).arg(count));
    m_previous->setEnabled(count > 0);
    m_next->setEnabled(count > 0);
}

// Returning true stops the key before the line edit handles it; other keys pass through and edit
// the text. Shift alone picks the direction.
bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool back = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F3:
            back ? m_view->FindPrevious() : m_view->FindNext();
            return true;
        case Qt::Key_Escape:
            Close();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace scpc::htmlview
