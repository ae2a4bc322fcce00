#include "windowplacement.h"

#include <algorithm>

namespace {
// The start of a span of `length` moved as little as possible to lie within
// [low, high); at `low` when it is longer than that.
int within(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}
} // namespace

SideBySide placeSideBySide(const QRect &wideMainFrame, const QSize &besideFrame,
                           const QRect &available, int narrowestMain, int gap)
{
    const int left = available.left();
    const int right = available.left() + available.width(); // one past the last column
    const int bottom = available.top() + available.height();
    const int width = besideFrame.width();

    // A main window that leaves no room beside it gives up what it can spare.
    QRect mainFrame = wideMainFrame;
    const int roomForMain = available.width() - gap - width;
    if (mainFrame.width() > roomForMain && narrowestMain <= roomForMain)
        mainFrame.setWidth(roomForMain);

    SideBySide placed{mainFrame.topLeft(), {}, mainFrame.width()};
    placed.main.setY(within(mainFrame.top(), mainFrame.height(), available.top(), bottom));
    placed.beside.setY(within(placed.main.y(), besideFrame.height(), available.top(), bottom));

    const int mainRight = mainFrame.left() + mainFrame.width();
    if (mainFrame.left() >= left && mainRight + gap + width <= right) {
        placed.beside.setX(mainRight + gap);
    } else if (mainRight <= right && mainFrame.left() - gap - width >= left) {
        placed.beside.setX(mainFrame.left() - gap - width);
    } else if (mainFrame.width() + gap + width <= available.width()) {
        // Both fit side by side: centre the pair.
        const int start = left + (available.width() - mainFrame.width() - gap - width) / 2;
        placed.main.setX(start);
        placed.beside.setX(start + mainFrame.width() + gap);
    } else {
        // Opposite edges: they overlap as little as the screen allows.
        placed.main.setX(left);
        placed.beside.setX(within(right - width, width, left, right));
    }
    return placed;
}
