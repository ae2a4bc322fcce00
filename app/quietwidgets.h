#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

// Setters for what the window shows that leave a widget alone when it shows
// that already. Setting the same value again is not free in Qt: a style sheet
// re-polishes the widget and re-lays out the window, word wrap and a cleared
// label re-lay out, a spin box repaints; and the status pass and the live
// display set everything, every pass, whether or not the device changed.
namespace quiet {

inline void setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

inline void setText(QAbstractButton *button, const QString &text)
{
    if (button->text() != text)
        button->setText(text);
}

inline void setStyleSheet(QWidget *widget, const QString &styleSheet)
{
    if (widget->styleSheet() != styleSheet)
        widget->setStyleSheet(styleSheet);
}

// By what the widget was told, not by isEnabled(): a widget inside a
// disabled parent reads disabled, and must still be told to be enabled so it
// comes back with the parent.
inline void setEnabled(QWidget *widget, bool enabled)
{
    if (widget->testAttribute(Qt::WA_ForceDisabled) == enabled)
        widget->setEnabled(enabled);
}

inline void setWordWrap(QLabel *label, bool on)
{
    if (label->wordWrap() != on)
        label->setWordWrap(on);
}

inline void setFormat(QProgressBar *bar, const QString &format)
{
    if (bar->format() != format)
        bar->setFormat(format);
}

inline void setValue(QProgressBar *bar, int value)
{
    if (bar->value() != value)
        bar->setValue(value);
}

// A spin box's or slider's value as the device holds it, with its signals
// blocked: only a person's edit may count as a change.
template <typename Control, typename Value> void setValueBlocked(Control *control, Value value)
{
    if (control->value() == value)
        return;
    const QSignalBlocker blocker(control);
    control->setValue(value);
}

// A tab widget repaints the whole of itself whenever something inside it asks
// for a layout pass, and a label asks for one each time its text changes: a
// live value on a tab would repaint every widget of the tab 25 times a
// second. The request is let through only when what the tab widget lays
// itself out from has changed (its size hints, which take in its pages', and
// its tab bar's); the label itself still repaints.
class TabLayoutRequests : public QObject
{
public:
    explicit TabLayoutRequests(QTabWidget *tabWidget) : QObject(tabWidget), tabs(tabWidget)
    {
        tabs->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::LayoutRequest)
            return false;
        const Hints now{tabs->sizeHint(), tabs->minimumSizeHint(), tabs->tabBar()->sizeHint(),
                        tabs->hasHeightForWidth() ? tabs->heightForWidth(tabs->width()) : -1};
        if (known && now == laidOutFor)
            return true;
        laidOutFor = now;
        known = true;
        return false;
    }

private:
    struct Hints
    {
        QSize size;
        QSize minimum;
        QSize tabBar; // the tab widget's own hint caps the tab bar's
        int heightForWidth;
        bool operator==(const Hints &other) const
        {
            return size == other.size && minimum == other.minimum && tabBar == other.tabBar &&
                   heightForWidth == other.heightForWidth;
        }
    };
    QTabWidget *tabs;
    Hints laidOutFor;
    bool known = false;
};

} // namespace quiet
