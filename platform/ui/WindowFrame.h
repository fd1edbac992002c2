#pragma once
// Top-level windows placed by their outer frame, title bar and border included.
#include <QRect>
#include <QSize>

class QWidget;

// A stored place made safe to use: coordinates within what the window system can hold, then the frame
// fitted onto the screen that shows most of it (FittedFrame).
QRect ReachableFrame(int left, int top, int width, int height);

// The free area (without panels and docks) of the screen that shows most of `frame`, or of the primary
// screen when none shows any of it. In the units of the widgets, whatever the scale factor.
QRect AvailableArea(const QRect& frame);

// `frame` no larger than the free area of its screen, and moved so that it lies wholly on it.
QRect FittedFrame(const QRect& frame);

// `wanted` as a window's least size, made smaller where the free area of the window's screen, less the
// window's frame, is smaller still.
QSize FittingMinimum(const QWidget& window, QSize wanted);

// Puts the window's outer frame at `frame`. Until a window manager has framed the window its frame is
// not known, so the place is set again once the manager says how large the frame is.
void SetOuterFrame(QWidget& window, const QRect& frame);

// The thickness of the window's frame on each side; none when it has no frame (yet).
QMargins FrameMargins(const QWidget& window);
