#pragma once

#include "mw.h"
#include "simfixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <memory>

// Keeps a window's own timers from firing: the test drives the slots itself
// and the timers still report whether they run.
class TimerHold : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Timer; }
};

// The real main window on a virtual wheel base, opened the way start-up
// opens it: the device first, then the window.
struct WindowFixture
{
    SimulatedDevice sim;
    DeviceLink &link = sim.link;
    DeviceData &data = sim.data;
    TimerHold hold;
    std::unique_ptr<MW> window;

    explicit WindowFixture(bool deviceAttached = true)
    {
        if (!deviceAttached)
            sim.wheelBase.unplug();
        link.connected = link.openDevice();
        window = std::make_unique<MW>(sim.session);
        // Shown, as start-up shows it: a hidden window's live display rests.
        window->show();
        for (QTimer *timer : window->findChildren<QTimer *>())
            timer->installEventFilter(&hold);
    }
    ~WindowFixture()
    {
        window.reset();
        data.profileList.clear();
    }

    template <typename Widget> Widget *find(const char *name) const
    {
        return window->findChild<Widget *>(QLatin1String(name));
    }
    QTimer *timer(const char *name) const { return find<QTimer>(name); }
    // One of the window's views (app/views/), the only one of its class.
    template <typename View> View *view() const { return window->findChild<View *>(); }
    QString labelText(const char *name) const { return find<QLabel>(name)->text(); }

    void passes(int count)
    {
        for (int i = 0; i < count; ++i)
            window->statusUpdate();
    }
    // The first pass runs the one-time checks, the second reads everything;
    // then one wheel frame, as the running window would have shown by then.
    void startUp()
    {
        passes(2);
        wheelFrame();
    }

    // One turn of the wheel timer after `ms` of stream.
    void wheelFrame(int ms = 40)
    {
        sim.clock.advance(ms);
        window->wheelUpdate();
    }
};

// QUORVANE_SCREENSHOTS=folder keeps a picture of every state a test shows
// this way, to see what a person would see.
inline void snapshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs `answer` on the first top-level widget of class T once it is shown
// (a modal dialog's exec() is running by then), after a snapshot of it.
template <typename T> void whenShown(std::function<void(T *)> answer, int attempts = 200)
{
    QTimer::singleShot(5, [answer, attempts] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *match = qobject_cast<T *>(widget); match && match->isVisible()) {
                // Qt's own file dialog is not ours to look at, and its
                // directory listing must not be hurried by the snapshot.
                const char *className = match->metaObject()->className();
                static int shown = 0;
                if (qstrcmp(className, "QFileDialog") != 0)
                    snapshot(match,
                             QStringLiteral("%1-%2").arg(QLatin1String(className)).arg(++shown));
                answer(match);
                return;
            }
        }
        if (attempts > 0)
            whenShown<T>(answer, attempts - 1);
    });
}
