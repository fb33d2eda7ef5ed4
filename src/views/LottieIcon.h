#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace rlottie {
class Animation;
}

namespace scpc {

// Plays a Lottie animation (a JSON file, usually from the resources) while the widget is visible,
// scaled into the widget with its aspect ratio kept.
class TLottieIcon : public QWidget {
    Q_OBJECT
public:
    explicit TLottieIcon(const QString& jsonFile, QWidget* parent = nullptr);
    ~TLottieIcon() override;

    bool isLoaded() const { return m_animation != nullptr; }
    int frameCount() const;
    double frameRate() const;
    int currentFrame() const { return m_frame; }
    // A looping animation starts over; otherwise it stops on its last frame.
    void setLoop(bool loop) { m_loop = loop; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void NextFrame();

    friend void StartLottieThreads(const QString& jsonFile);
    std::unique_ptr<rlottie::Animation> m_animation;
    QTimer m_timer;
    QImage m_image;
    int m_frame = 0;
    int m_renderedFrame = -1;
    bool m_loop = true;
};

// rlottie starts its drawing threads the first time it draws, and a thread it cannot start (memory
// short) ends the process at once, past any handler. Drawing one small frame at start-up, while memory
// is plentiful, starts them before an alert needs them.
void StartLottieThreads(const QString& jsonFile);

} // namespace scpc
