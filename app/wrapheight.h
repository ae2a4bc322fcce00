#pragma once

#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

// What some labels of a widget say in one of its states, and which of its
// hidden widgets show then.
struct TextState
{
    std::vector<std::pair<QLabel *, QString>> texts;
    std::vector<QWidget *> shown;
};

// Keeps a widget's minimum height at what its word-wrapped texts need at its
// width: a main window hands its central widget no more than the minimum
// when room is short, and a layout's minimum knows nothing of wrapping, so
// wrapped lines were cut off.
//
// A window that makes that room only when a long text appears grows by
// itself and covers what stands beside it. So `container`, whose vertical
// layout holds the widget, keeps room for the tallest of `longest` at the
// widget's width; what the widget does not use goes to the rest of the
// layout. The room does not take a window that fits its screen's available
// height past it: there a text longer than the room left makes the window
// grow, as cutting the text would hide what it says.
class WrapHeightKeeper : public QObject
{
public:
    WrapHeightKeeper(QWidget *widget, QWidget *container, std::vector<TextState> longest);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The height the widget needs at its width in its tallest state.
    int tallestHeight();
    void keepNeededHeight();
    void holdRoom();

    QWidget *widget;
    QWidget *container;
    std::vector<TextState> longest;
    QString measuredFor; // the width and font of the last measurement
    int tallest = 0;
};

// The minimum height for a container that needs `needed` and wants `wanted`
// for its longest texts, where `screenRoom` keeps its window on the screen.
int roomToHold(int needed, int wanted, int screenRoom);
