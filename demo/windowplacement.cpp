#include "windowplacement.h"

#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

namespace {
// The start of a span of `length` moved as little as possible to lie within
// [low, high); at `low` when it is longer than that.
int within(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}
} // namespace

SideBySide placeSideBySide(const QRect &wideMainFrame, const QSize &besideFrame,
                           const QRect &available, int narrowestMain, int mainTitle, int gap)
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
        // Opposite edges: they overlap as little as the screen allows, the
        // other window below the main window's title bar, so both can be
        // moved and closed; pulled up as far as it then needs to be whole.
        placed.main.setX(left);
        placed.beside.setX(within(right - width, width, left, right));
        const int belowTitle = placed.main.y() + mainTitle;
        placed.beside.setY(besideFrame.height() <= available.height()
                               ? within(belowTitle, besideFrame.height(), available.top(), bottom)
                               : std::max(available.top(), belowTitle));
    }
    return placed;
}

namespace {
// What the window manager put around a window, once it is on the screen;
// nothing while Qt sees a frame that does not hold the window, as it may
// while a window manager takes a window in.
std::optional<QMargins> frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry(), client = window->geometry();
    if (!window->windowHandle()->isExposed() || !frame.contains(client))
        return std::nullopt;
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

QSize addedSize(const QMargins &margins)
{
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}
} // namespace

SideBySidePlacement::SideBySidePlacement(QWidget *mainWindow, QWidget *besideWindow)
    : QObject(besideWindow), main(mainWindow), beside(besideWindow)
{
    place({}, {});
    main->winId(); // the window handles, to be told when they are on the screen
    beside->winId();
    main->windowHandle()->installEventFilter(this);
    beside->windowHandle()->installEventFilter(this);
}

bool SideBySidePlacement::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Move:
    case QEvent::Resize: {
        if (!main->windowHandle()->isExposed() || !beside->windowHandle()->isExposed())
            break;
        // One window manager frames both alike: a frame Qt has not got right
        // is taken from the other window.
        const std::optional<QMargins> mainMargins = frameMargins(main);
        const std::optional<QMargins> besideMargins = frameMargins(beside);
        if (!mainMargins && !besideMargins)
            break;
        main->windowHandle()->removeEventFilter(this);
        beside->windowHandle()->removeEventFilter(this);
        place(mainMargins ? *mainMargins : *besideMargins,
              besideMargins ? *besideMargins : *mainMargins);
        break;
    }
    default:
        break;
    }
    return false;
}

void SideBySidePlacement::place(const QMargins &mainMargins, const QMargins &besideMargins)
{
    const QRect available = main->screen()->availableGeometry();
    const QSize mainSize =
        main->isVisible() ? main->size() : main->size().expandedTo(main->minimumSizeHint());
    const QSize besideSize = beside->isVisible() ? beside->size() : beside->sizeHint();
    const QSize mainDecorations = addedSize(mainMargins);
    QRect mainFrame(QPoint(), mainSize + mainDecorations);
    if (main->isVisible())
        mainFrame.moveTopLeft(main->geometry().topLeft() -
                              QPoint(mainMargins.left(), mainMargins.top()));
    else // where a window manager would put it: the middle of the screen
        mainFrame.moveCenter(available.center());
    const QSize besideFrame = besideSize + addedSize(besideMargins);

    const int narrowest = main->minimumSizeHint().width() + mainDecorations.width();
    const SideBySide placed =
        placeSideBySide(mainFrame, besideFrame, available, narrowest, mainMargins.top());
    // Placed by their client areas, the frames around them: where a window
    // moved before it shows goes, and what Qt's own frame may get wrong.
    main->setGeometry(QRect(placed.main + QPoint(mainMargins.left(), mainMargins.top()),
                            QSize(placed.mainWidth - mainDecorations.width(), main->height())));
    beside->setGeometry(
        QRect(placed.beside + QPoint(besideMargins.left(), besideMargins.top()), besideSize));
}
