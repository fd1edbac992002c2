#pragma once
// Top-level windows placed by their outer frame, title bar and border included.
#include <QRect>

class QWidget;

// A stored place made safe to use: coordinates within what the window system can hold, a size no larger
// than all the screens together, and a frame that lies wholly off every screen (a monitor unplugged)
// moved onto the primary screen at its size.
QRect ReachableFrame(int left, int top, int width, int height);

// Puts the window's outer frame at `frame`. Until a window manager has framed the window its frame is
// not known, so the place is set again once the manager says how large the frame is.
void SetOuterFrame(QWidget& window, const QRect& frame);

// The thickness of the window's frame on each side; none when it has no frame (yet).
QMargins FrameMargins(const QWidget& window);
