#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Keeps a widget's minimum height at what its word-wrapped texts need at its
// width. A main window hands its central widget no more than the minimum
// when room is short, and a layout's minimum knows nothing of wrapping, so
// wrapped lines were cut off; with this the window makes room instead.
class WrapHeightKeeper : public QObject
{
public:
    explicit WrapHeightKeeper(QWidget *widget) : QObject(widget)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            auto *widget = static_cast<QWidget *>(watched);
            const int needed = widget->heightForWidth(widget->width());
            if (needed > 0 && widget->minimumHeight() != needed)
                widget->setMinimumHeight(needed);
        }
        return false;
    }
};
