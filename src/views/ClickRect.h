#pragma once

#include <QFont>
#include <QGradientStops>
#include <QMargins>
#include <QPointF>
#include <QSize>
#include <QWidget>

#include <memory>

class QSvgRenderer;

namespace scpc {

// The windows' rectangles: a fill (plain or gradient) or a stretched picture, rounded corners, an
// optional soft shadow, an optional icon with lines of text, and mouse signals. Most of them are only
// surfaces; the clickable ones (buttons, frame icons) get a hand cursor from whoever builds them, and
// are declared buttons (setActsAsButton or setKeyboardButton) so that a screen reader announces them as
// buttons named by their text, or by their tooltip when they show only an icon.
// The opacity applies to everything the rectangle paints itself, not to child widgets.
class TClickRect : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    enum class Arrangement { IconBeside, IconAbove };

    explicit TClickRect(QWidget* parent = nullptr);
    ~TClickRect() override;

    void setFill(const QColor& color);
    // A linear gradient with start and end given as fractions of the rectangle's width and height.
    void setGradient(const QGradientStops& stops, const QPointF& start, const QPointF& end);
    void setPicture(const QString& svgFile);
    void setCornerRadius(qreal xRadius, qreal yRadius);
    void setCornerRadius(qreal radius) { setCornerRadius(radius, radius); }
    // Paints the fill this far inside the widget's edges.
    void setInset(const QMargins& inset);
    void setShadow(const QColor& color, qreal blurRadius, const QPointF& offset);

    void setIcon(const QString& svgFile, const QSize& size);
    void setArrangement(Arrangement arrangement);
    void addTextLine(const QString& text, const QFont& font, const QColor& color);
    QStringList texts() const;

    // Makes the rectangle a button for the keyboard: Tab stops on it, Space (and Enter, unless
    // enterClicks is false) clicks it, and it shows a focus mark while it has the focus. A button whose
    // answer must never come from a stray Enter (a scanner ends every reading with one) leaves Enter out.
    void setKeyboardButton(bool on, bool enterClicks = true);
    // Whether the rectangle is a button to assistive technology; a surface is not. A keyboard button is
    // one already.
    void setActsAsButton(bool on);
    bool actsAsButton() const { return m_button; }
    // What a click does, for the keyboard and for assistive technology: nothing while disabled.
    void click();

    // Draws the focus mark around the rectangle itself, for a box whose inner control has the focus.
    void setFocusRing(bool on);
    bool focusRing() const { return m_ring; }

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

    QSize sizeHint() const override;

signals:
    void clicked();
    void mouseEntered();
    void mouseLeft();
    void pressed(QPoint globalPos);
    // The pointer moved while the left button that pressed this rectangle is still down.
    void dragged(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct TextLine {
        QString text;
        QFont font;
        QColor color;
    };

    void paintContent(QPainter& painter, const QRectF& area);
    int textHeight(int width) const;

    QColor m_fill;
    QGradientStops m_gradientStops;
    QPointF m_gradientStart;
    QPointF m_gradientEnd;
    std::unique_ptr<QSvgRenderer> m_picture;
    qreal m_xRadius = 0;
    qreal m_yRadius = 0;
    QMargins m_inset;
    std::unique_ptr<QSvgRenderer> m_icon;
    QSize m_iconSize;
    Arrangement m_arrangement = Arrangement::IconBeside;
    QList<TextLine> m_lines;
    double m_opacity = 1.0;
    bool m_leftDown = false;
    bool m_ring = false;
    bool m_enterClicks = true;
    bool m_button = false;
};

} // namespace scpc
