#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the demo's two windows go: the control window beside the main
// window, both whole within the screen's available area.
struct SideBySide
{
    QPoint main;   // top left of the main window's frame
    QPoint beside; // top left of the other window's frame
    int mainWidth; // of the main window's frame
};

// Keeps the main window where it is when the other window fits to its right
// or, failing that, to its left; moves it aside when only that makes room
// for both, narrowing it down to `narrowestMain` when that is needed too;
// otherwise puts them at opposite edges of the screen, overlapping.
SideBySide placeSideBySide(const QRect &mainFrame, const QSize &besideFrame, const QRect &available,
                           int narrowestMain, int gap = 8);
