// The yardstick for start-up time and memory: a bare QMainWindow, started
// and shown the way quorvane-config starts and shows its window, and
// reporting the moment it is shown with the same line on standard output.
//
//   bare_window [WIDTHxHEIGHT]   (at that size, with one line of text in it:
//                                 what any window of the tool's size that
//                                 shows text takes, before its own content)

#include <QApplication>
#include <QLabel>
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
    const QStringList size = argc > 1 ? QString::fromLocal8Bit(argv[1]).split('x') : QStringList();
    if (size.size() == 2) {
        window.setCentralWidget(new QLabel(QStringLiteral("Wheel base connected: operational")));
        window.resize(size[0].toInt(), size[1].toInt());
    }
    window.show();
    QTimer::singleShot(0, [] {
        std::puts("window shown");
        std::fflush(stdout);
    });
    return app.exec();
}
