#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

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
// otherwise puts them at opposite edges of the screen, overlapping, the
// other below the main window's title bar (`mainTitle` high).
SideBySide placeSideBySide(const QRect &mainFrame, const QSize &besideFrame, const QRect &available,
                           int narrowestMain, int mainTitle = 0, int gap = 8);

// Puts the demo's control window beside the main window, both framed and
// whole on the main window's screen. Before a window is shown nobody knows
// the frame its window manager will give it, so the two are placed from
// their sizes before they show, and again once both are on the screen, when
// their frames are known.
class SideBySidePlacement : public QObject
{
public:
    // Places them now: before either is shown.
    SideBySidePlacement(QWidget *main, QWidget *beside);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Before they show, by their sizes with no frames; then with the frames
    // the window manager gave them.
    void place(const QMargins &mainMargins, const QMargins &besideMargins);

    QWidget *main;
    QWidget *beside;
};
