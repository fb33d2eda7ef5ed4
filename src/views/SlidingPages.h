#pragma once

#include <QStackedWidget>

class QParallelAnimationGroup;

namespace scpc {

// A page control without visible tabs: the workflow moves between its pages, sliding the new page in
// from the right (the normal direction) or from the left.
class TSlidingPages : public QStackedWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 250;
    enum class Slide { FromRight, FromLeft };

    explicit TSlidingPages(QWidget* parent = nullptr);

    // Slides to the page; a hidden control (nothing to watch) switches at once.
    void SetActiveTab(int index, Slide slide = Slide::FromRight);
    // The page being shown, or the one a running slide is heading for.
    int ActiveIndex() const;

private:
    void FinishSlide();

    QParallelAnimationGroup* m_slide = nullptr;
    int m_target = -1;
};

} // namespace scpc
