// The yardstick for start-up time and memory: a bare QMainWindow, started
// and shown the way quorvane-config starts and shows its window, and
// reporting the moment it is shown with the same line on standard output.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    QTimer::singleShot(0, [] {
        std::puts("window shown");
        std::fflush(stdout);
    });
    return app.exec();
}
