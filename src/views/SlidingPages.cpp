/*
 * Slides one page of a stack out while the next comes in. During a slide both pages are visible
 * but the stack's current index stays on the old one; FinishSlide makes the target current,
 * whether the animation ended or a new request cut it short.
 */
#include "views/SlidingPages.h"

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <utility>

namespace scpc {

TSlidingPages::TSlidingPages(QWidget* parent) : QStackedWidget(parent) {}

int TSlidingPages::ActiveIndex() const {
    return m_slide ? m_target : currentIndex();
}

void TSlidingPages::SetActiveTab(int index, Slide slide) {
    if (index < 0 || index >= count())
        return;
    // A slide from 0 to 1 interrupted by a request for 2 lands on 1 first, so the new slide starts
    // from 1.
    if (m_slide)
        FinishSlide();
    if (!isVisible() || index == currentIndex()) {
        setCurrentIndex(index);
        return;
    }

    QWidget* from = currentWidget();
    QWidget* to = widget(index);
    const int w = width();
    // The new page comes in from this side and the old one leaves by the other.
    const int enter = slide == Slide::FromLeft ? -w : w;
    to->setGeometry(enter, 0, w, height());
    to->show();
    to->raise();

    m_target = index;
    m_slide = new QParallelAnimationGroup(this);
    const auto animate = [this](QWidget* page, QPoint start, QPoint end) {
        auto* move = new QPropertyAnimation(page, "pos", m_slide);
        move->setDuration(kSlideMs);
        move->setEasingCurve(QEasingCurve::OutCubic);
        move->setStartValue(start);
        move->setEndValue(end);
        m_slide->addAnimation(move);
    };
    animate(from, QPoint(0, 0), QPoint(-enter, 0));
    animate(to, QPoint(enter, 0), QPoint(0, 0));
    connect(m_slide, &QParallelAnimationGroup::finished, this, &TSlidingPages::FinishSlide);
    m_slide->start();
}

void TSlidingPages::FinishSlide() {
    QParallelAnimationGroup* slide = std::exchange(m_slide, nullptr);
    if (!slide)
        return;
    slide->disconnect(this);
    slide->stop();
    // Deleted later because this may be running inside the group's own finished signal.
    slide->deleteLater();
    // Still the old page, which the slide left outside the view.
    QWidget* from = currentWidget();
    setCurrentIndex(m_target);
    if (from)
        from->move(0, 0);
    if (QWidget* page = currentWidget())
        page->setGeometry(rect());
}

} // namespace scpc
