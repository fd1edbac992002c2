#pragma once
// The windows were designed around an 8-point font at 96 dots per inch: 11 pixels high. The
// system's family is kept; the size keeps the designed arrangements roomy enough at the
// minimum window size.
#include <QFont>
#include <QWidget>

inline void UseDesignedFont(QWidget* window) {
    QFont font = window->font();
    font.setPixelSize(11);
    window->setFont(font);
}
