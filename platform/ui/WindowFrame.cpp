#include "platform/ui/WindowFrame.h"
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {
// X11 holds coordinates in 16 bits; Qt's widgets are no larger than this either.
constexpr int kMaxCoordinate = 32767;
constexpr int kMaxSide = 32767;

// The frame as the window system reports it. The widget's own frame geometry can lag behind, or
// hold the values of a reparenting in progress.
QMargins SystemFrame(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void Place(QWidget& window, const QRect& frame) {
    const QMargins m = SystemFrame(window);
    window.resize(frame.width() - m.left() - m.right(), frame.height() - m.top() - m.bottom());
    window.move(frame.topLeft());
}

// Waits for the window manager's frame, then sets the frame's place again, each time the frame's
// thickness changes while the manager frames the window.
class FramePlacer : public QObject {
  public:
    FramePlacer(QWidget& window, const QRect& frame) : QObject(&window), window_(window), frame_(frame) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The manager's frame shows in no event of its own: every event of the window is a chance to look.
        if (watched != &window_ || event->type() == QEvent::Timer) return false;
        if (!deadlineSet_ && event->type() == QEvent::Paint) {
            // A manager frames a window before it maps it, and only a mapped window is painted. Later
            // changes of place are the user's.
            deadlineSet_ = true;
            QTimer::singleShot(5000, this, [this] { deleteLater(); });
        }
        // While the manager reparents the window, Qt can report a frame of no or negative thickness.
        const QMargins m = SystemFrame(window_);
        if (m.isNull() || m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 || m == placedWith_)
            return false;
        placedWith_ = m;
        // Not inside the event: the manager's reparenting is still being handled.
        QTimer::singleShot(0, this, [this] { Place(window_, frame_); });
        return false;
    }

  private:
    QWidget& window_;
    QRect frame_;
    QMargins placedWith_;
    bool deadlineSet_ = false;
};
} // namespace

QMargins FrameMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QRect AvailableArea(const QRect& frame) {
    const QScreen* best = nullptr;
    int64_t bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry() & frame;
        const int64_t area = int64_t(shared.width()) * shared.height();
        if (!shared.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best) best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

QRect FittedFrame(const QRect& frame) {
    const QRect area = AvailableArea(frame);
    if (area.isEmpty()) return frame;
    QRect fitted(frame.topLeft(), QSize(std::clamp(frame.width(), 1, area.width()),
                                        std::clamp(frame.height(), 1, area.height())));
    // A place that no screen shows (a monitor unplugged): centred on the free area.
    bool shown = false;
    for (const QScreen* screen : QGuiApplication::screens())
        shown = shown || screen->geometry().intersects(frame);
    if (!shown) fitted.moveCenter(area.center());
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
    return fitted;
}

QSize FittingMinimum(const QWidget& window, QSize wanted) {
    const QRect area = AvailableArea(window.frameGeometry());
    if (area.isEmpty()) return wanted;
    const QMargins m = FrameMargins(window);
    return wanted.boundedTo(QSize(std::max(1, area.width() - m.left() - m.right()),
                                  std::max(1, area.height() - m.top() - m.bottom())));
}

QRect ReachableFrame(int left, int top, int width, int height) {
    // A QRect keeps its corners, not its size: each value is clamped before the corners are added up.
    const QRect reachable(std::clamp(left, -kMaxCoordinate, kMaxCoordinate),
                          std::clamp(top, -kMaxCoordinate, kMaxCoordinate), std::clamp(width, 1, kMaxSide),
                          std::clamp(height, 1, kMaxSide));
    return FittedFrame(reachable);
}

void SetOuterFrame(QWidget& window, const QRect& frame) {
    Place(window, frame);
    if (SystemFrame(window).isNull()) new FramePlacer(window, frame);
}
