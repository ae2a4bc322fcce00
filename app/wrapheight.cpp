#include "wrapheight.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <algorithm>

namespace {
// A layout measures from caches that only its own activation clears below
// its top level; a measurement between two activations clears them itself.
void invalidateAll(QLayout *layout)
{
    layout->invalidate();
    for (int i = 0; QLayoutItem *item = layout->itemAt(i); ++i)
        if (QLayout *inner = item->layout())
            invalidateAll(inner);
}

void retainSizeWhenHidden(QWidget *widget, bool retain)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(retain);
    widget->setSizePolicy(policy);
}

} // namespace

WrapHeightKeeper::WrapHeightKeeper(QWidget *kept, QWidget *holder, std::vector<TextState> states)
    : QObject(kept), widget(kept), container(holder), longest(std::move(states))
{
    widget->installEventFilter(this);
    container->installEventFilter(this);
    widget->window()->installEventFilter(this);
}

bool WrapHeightKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == widget && (type == QEvent::Resize || type == QEvent::LayoutRequest)) {
        keepNeededHeight();
        holdRoom();
    } else if (watched == container && type == QEvent::LayoutRequest) {
        holdRoom();
    } else if (watched == widget->window() && (type == QEvent::Move || type == QEvent::Resize)) {
        holdRoom(); // framed, or moved to another screen
    } else if (watched == widget->window() && type == QEvent::Show) {
        // Laid out, not yet on the screen: the window opens at the size that
        // holds the room, rather than growing to it as it appears.
        keepNeededHeight();
        holdRoom();
        if (QLayout *layout = widget->window()->layout())
            layout->activate();
    }
    return false;
}

void WrapHeightKeeper::keepNeededHeight()
{
    const int needed = widget->heightForWidth(widget->width());
    if (needed > 0 && widget->minimumHeight() != needed)
        widget->setMinimumHeight(needed);
}

int WrapHeightKeeper::tallestHeight()
{
    // Measured with the state's texts in the widget itself, and put back
    // before anything is painted: the layout shares out the width between
    // the texts as it would for the state. A widget of a state's `shown`
    // that shows already counts in every state: the room is then larger
    // than needed, never smaller.
    int height = 0;
    for (const TextState &state : longest) {
        std::vector<QString> said;
        for (const auto &[label, text] : state.texts) {
            said.push_back(label->text());
            label->setText(text);
        }
        std::vector<QWidget *> retained;
        for (QWidget *shown : state.shown) {
            if (shown->isHidden() && !shown->sizePolicy().retainSizeWhenHidden()) {
                retainSizeWhenHidden(shown, true);
                retained.push_back(shown);
            }
        }
        invalidateAll(widget->layout());
        height = std::max(height, widget->heightForWidth(widget->width()));
        for (QWidget *shown : retained)
            retainSizeWhenHidden(shown, false);
        for (size_t i = 0; i < said.size(); ++i)
            state.texts[i].first->setText(said[i]);
    }
    invalidateAll(widget->layout());
    return height;
}

void WrapHeightKeeper::holdRoom()
{
    QLayout *layout = container->layout();
    QWidget *window = widget->window();
    if (!layout || !widget->layout() || !window->isVisible())
        return;
    // Measured again only when the width or the font changes: the
    // measurement sets texts and so asks for a layout pass of its own, and
    // the texts that change meanwhile are those of the states, or ones the
    // layout gives a fixed share of the width.
    const QString key = QString::number(widget->width()) + widget->font().toString();
    if (key != measuredFor) {
        measuredFor = key;
        tallest = tallestHeight();
    }

    const int needed = layout->totalMinimumSize().height();
    const int wanted = needed + std::max(0, tallest - widget->minimumHeight());
    int screenRoom = wanted;
    int frame = 0; // the window manager's frame: known once the window is on the screen
    if (const QScreen *screen = window->screen()) {
        if (window->frameGeometry().contains(window->geometry()))
            frame = window->frameGeometry().height() - window->height();
        const int containerMinimum = container->minimumHeight() > 0
                                         ? container->minimumHeight()
                                         : container->minimumSizeHint().height();
        const int besideContainer =
            window->layout() ? window->layout()->totalMinimumSize().height() - containerMinimum : 0;
        screenRoom = screen->availableGeometry().height() - frame - besideContainer;
    }
    const int room = roomToHold(needed, wanted, screenRoom);
    if (container->minimumHeight() != room)
        container->setMinimumHeight(room);
    // Opened before its frame was known, a window may have taken room that
    // takes it past the screen: it gives that back.
    const int excess = container->height() - std::max(room, screenRoom);
    if (frame > 0 && excess > 0)
        window->resize(window->width(), window->height() - excess);
}

int roomToHold(int needed, int wanted, int screenRoom)
{
    // Too tall for the screen already: holding back would not bring the
    // window onto it, and the room at least keeps it from growing.
    if (needed >= screenRoom)
        return std::max(needed, wanted);
    return std::max(needed, std::min(wanted, screenRoom));
}
