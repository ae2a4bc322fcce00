/*
 * Draws the tray icon of each TrayState: the wheel picture scaled into a square, with a coloured,
 * white-edged badge and a white mark in its lower right corner. trayIcon hands the state to a
 * BadgedWheelEngine, which draws each size with badgedWheel the first time it is asked for and
 * keeps the result. trayBadgeColour supplies the badge fill, and the marks drawn differ by state.
 */
#include "trayicons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

QColor trayBadgeColour(TrayState state)
{
    switch (state) {
    case TrayState::Operational:
        return QColor(0x2e, 0xa0, 0x43);
    case TrayState::EstopPressed:
    case TrayState::DriveFault:
        return QColor(0xd0, 0x21, 0x21);
    case TrayState::NotConnected:
        return QColor(0x80, 0x80, 0x80);
    case TrayState::Updating:
        return QColor(0x1f, 0x6f, 0xd0);
    case TrayState::NotReady:
        return QColor(0xf0, 0x8c, 0x00);
    }
    // Reached only for a value outside the enum's named states.
    return Qt::gray;
}

namespace {
QPixmap badgedWheel(const QPixmap &wheel, TrayState state, int size)
{
    QPixmap picture(size, size);
    // Transparent fill, so only the wheel and the badge cover the tray's background.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (state == TrayState::NotConnected)
        painter.setOpacity(0.45); // the wheel base is away
    painter.drawPixmap(QRect(0, 0, size, size), wheel);
    painter.setOpacity(1.0);

    // The badge takes the lower-right quarter: for a 32 pixel icon, a 16 pixel circle from (16,16)
    // to (32,32).
    const qreal badge = size * 0.5;
    const QRectF circle(size - badge, size - badge, badge, badge);
    // Pen widths scale with the size but never drop below one pixel; at 16 pixels, 16/16 gives
    // exactly 1.
    painter.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
    painter.setBrush(trayBadgeColour(state));
    // Inset by half a pixel so the outline is not clipped at the picture's edge.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));

    // A mark inside the badge, so the state does not rest on colour alone.
    painter.setPen(QPen(Qt::white, qMax(1.0, size / 14.0), Qt::SolidLine, Qt::RoundCap));
    const QPointF c = circle.center();
    // The mark's reach is 0.22 of the badge: 3.52 pixels for a 32 pixel icon.
    const qreal r = badge * 0.22;
    switch (state) {
    case TrayState::Operational: // a tick
        painter.drawPolyline(QPolygonF(QVector<QPointF>{
            c + QPointF(-r, 0), c + QPointF(-r * 0.2, r * 0.8), c + QPointF(r, -r * 0.8)}));
        break;
    case TrayState::EstopPressed: // a bar: stopped
        painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
        break;
    case TrayState::DriveFault: // an exclamation mark
    // NotReady shares this mark; only the badge colour tells it from a drive fault.
    case TrayState::NotReady:
        painter.drawLine(c + QPointF(0, -r), c + QPointF(0, r * 0.3));
        painter.drawPoint(c + QPointF(0, r));
        break;
    case TrayState::NotConnected: // a cross
        painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        break;
    case TrayState::Updating: // an arrow down
        painter.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
        painter.drawPolyline(QPolygonF(QVector<QPointF>{
            c + QPointF(-r * 0.7, r * 0.2), c + QPointF(0, r), c + QPointF(r * 0.7, r * 0.2)}));
        break;
    }
    return picture;
}

// Draws each size when the tray first asks for it: a tool with no tray, or
// a state that passes before the tray looks, costs no drawing.
class BadgedWheelEngine : public QIconEngine
{
public:
    explicit BadgedWheelEngine(TrayState shownState) : state(shownState) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // For a non-square request the shorter side is drawn, never less than one pixel.
        const int side = qMax(1, qMin(size.width(), size.height()));
        // Every drawn pixmap is square, so its width identifies it; mode and state are ignored, so
        // every mode gets the same picture.
        for (const QPixmap &drawn : qAsConst(drawnSizes))
            if (drawn.width() == side)
                return drawn;
        // The wheel is loaded from the resources only when a new size has to be drawn.
        const QPixmap wheel(QStringLiteral(":/graphics/quorvane_gui_wheel_1_400px.png"));
        drawnSizes.append(badgedWheel(wheel, state, side));
        return drawnSizes.constLast();
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State iconState) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, iconState));
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) const override
#else
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
#endif
    {
        // Sizes offered to the tray to choose from; other sizes are still drawn on request.
        QList<QSize> sizes;
        for (const int side : {16, 22, 24, 32, 48, 64})
            sizes.append(QSize(side, side));
        return sizes;
    }
    QIconEngine *clone() const override
    {
        // The copy carries the pixmaps already drawn along with it.
        return new BadgedWheelEngine(*this);
    }

private:
    TrayState state;
    QVector<QPixmap> drawnSizes;
};
} // namespace

QIcon trayIcon(TrayState state)
{
    return QIcon(new BadgedWheelEngine(state));
}
