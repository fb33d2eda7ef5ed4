#include "views/LottieIcon.h"

#include <QFile>
#include <QPainter>

#include <rlottie.h>

namespace scpc {

TLottieIcon::TLottieIcon(const QString& jsonFile, QWidget* parent) : QWidget(parent) {
    QFile file(jsonFile);
    if (file.open(QIODevice::ReadOnly)) {
        try {
            // The file name is rlottie's cache key: every alert reuses the parsed animation.
            m_animation = rlottie::Animation::loadFromData(file.readAll().toStdString(), jsonFile.toStdString());
        } catch (...) {
            // Memory short: the window goes up without its animation rather than not at all.
            m_animation.reset();
        }
    }
    if (m_animation) {
        const double rate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30.0;
        m_timer.setInterval(qMax(1, int(1000.0 / rate)));
    }
    connect(&m_timer, &QTimer::timeout, this, &TLottieIcon::NextFrame);
}

TLottieIcon::~TLottieIcon() = default;

void StartLottieThreads(const QString& jsonFile) {
    try {
        TLottieIcon icon(jsonFile);
        if (!icon.m_animation)
            return;
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), 32, 32, size_t(image.bytesPerLine()));
        icon.m_animation->renderSync(icon.m_animation->totalFrame() / 2, surface);
    } catch (...) {
        // Nothing drawn now; the icons try again when shown.
    }
}

int TLottieIcon::frameCount() const {
    return m_animation ? int(m_animation->totalFrame()) : 0;
}

double TLottieIcon::frameRate() const {
    return m_animation ? m_animation->frameRate() : 0.0;
}

void TLottieIcon::NextFrame() {
    const int last = frameCount() - 1;
    if (m_frame < last) {
        ++m_frame;
    } else if (m_loop) {
        m_frame = 0;
    } else {
        m_timer.stop();
        return;
    }
    update();
}

void TLottieIcon::paintEvent(QPaintEvent*) {
    if (!m_animation || width() <= 0 || height() <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (m_image.size() != pixels) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_renderedFrame = -1;
    }
    if (m_renderedFrame != m_frame) {
        try {
            m_image.fill(Qt::transparent);
            rlottie::Surface surface(reinterpret_cast<uint32_t*>(m_image.bits()), size_t(m_image.width()),
                                     size_t(m_image.height()), size_t(m_image.bytesPerLine()));
            m_animation->renderSync(size_t(m_frame), surface);
        } catch (...) {
            // The icon is decoration: one that cannot be drawn (memory short) is left out, and the
            // message beside it still shows.
            m_timer.stop();
            m_animation.reset();
            return;
        }
        m_image.setDevicePixelRatio(ratio);
        m_renderedFrame = m_frame;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_image);
}

void TLottieIcon::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_animation && frameCount() > 1) {
        m_frame = 0;
        m_timer.start();
    }
}

void TLottieIcon::hideEvent(QHideEvent* event) {
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace scpc
