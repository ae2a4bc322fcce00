// Draws the two pictures the configuration tool shows and its menu icon, so
// they stay plain vector drawings we can tweak and regenerate instead of
// opaque binaries.
// Usage: draw_resources <output directory>   (runs headless with
// QT_QPA_PLATFORM=offscreen)

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QtMath>

namespace {

// ---------------------------------------------------------------- wheel ---

// Everything is centred on the image centre so the GUI can rotate the
// picture about its middle to show the wheel angle.
const QPointF WheelCentre(200, 200);
constexpr qreal RimOuter = 195;
constexpr qreal RimInner = 158;
constexpr qreal HubRadius = 58;

const QColor Accent(255, 176, 0);

QPainterPath circle(const QPointF &centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath rimPath()
{
    return circle(WheelCentre, RimOuter).subtracted(circle(WheelCentre, RimInner));
}

void drawSpokes(QPainter &p)
{
    const qreal cx = WheelCentre.x();
    const qreal cy = WheelCentre.y();
    QPainterPath spokes;
    // Left and right spokes widen towards the rim; the bottom one is narrower.
    spokes.addPolygon(QPolygonF(
        {{cx - 30, cy - 24}, {cx - 170, cy - 34}, {cx - 170, cy + 40}, {cx - 30, cy + 30}}));
    spokes.addPolygon(QPolygonF(
        {{cx + 30, cy - 24}, {cx + 170, cy - 34}, {cx + 170, cy + 40}, {cx + 30, cy + 30}}));
    spokes.addPolygon(QPolygonF(
        {{cx - 26, cy + 30}, {cx - 38, cy + 170}, {cx + 38, cy + 170}, {cx + 26, cy + 30}}));
    spokes.setFillRule(Qt::WindingFill);
    spokes = spokes.simplified().intersected(circle(WheelCentre, RimInner + 10));

    // Lightening cutouts: big enough to survive the 170 px preview.
    QPainterPath cutouts;
    cutouts.addRoundedRect(QRectF(cx - 140, cy - 8, 70, 16), 8, 8);
    cutouts.addRoundedRect(QRectF(cx + 70, cy - 8, 70, 16), 8, 8);
    cutouts.addRoundedRect(QRectF(cx - 8, cy + 75, 16, 60), 8, 8);
    spokes = spokes.subtracted(cutouts);

    QLinearGradient metal(0, cy - 40, 0, cy + 170);
    metal.setColorAt(0, QColor(168, 174, 182));
    metal.setColorAt(0.3, QColor(120, 126, 134));
    metal.setColorAt(1, QColor(72, 76, 82));
    p.setPen(QPen(QColor(30, 32, 36), 2));
    p.setBrush(metal);
    p.drawPath(spokes);
}

void drawRim(QPainter &p)
{
    const QPainterPath rim = rimPath();
    // Radial shading makes the rim read as a round grip rather than a flat band.
    QRadialGradient tube(WheelCentre, RimOuter);
    tube.setColorAt(RimInner / RimOuter, QColor(14, 15, 17));
    tube.setColorAt((RimInner + RimOuter) / 2 / RimOuter, QColor(58, 61, 66));
    tube.setColorAt(1, QColor(14, 15, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(tube);
    p.drawPath(rim);

    // Soft light from the top left.
    QLinearGradient sheen(WheelCentre.x() - RimOuter, WheelCentre.y() - RimOuter, WheelCentre.x(),
                          WheelCentre.y());
    sheen.setColorAt(0, QColor(255, 255, 255, 60));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(sheen);
    p.drawPath(rim);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(8, 8, 10), 2));
    p.drawPath(rim);
}

void drawMarker(QPainter &p)
{
    QPainterPath stripe;
    stripe.addRect(QRectF(WheelCentre.x() - 14, 0, 28, WheelCentre.y()));
    // Cut the inner circle last; intersecting with the ring leaves slivers.
    const QPainterPath marker =
        circle(WheelCentre, RimOuter).intersected(stripe).subtracted(circle(WheelCentre, RimInner));
    QLinearGradient paint(0, WheelCentre.y() - RimOuter, 0, WheelCentre.y() - RimInner);
    paint.setColorAt(0, Accent.lighter(125));
    paint.setColorAt(1, Accent.darker(110));
    p.setPen(QPen(QColor(90, 55, 0), 1.5));
    p.setBrush(paint);
    p.drawPath(marker);
}

void drawHub(QPainter &p)
{
    QRadialGradient body(WheelCentre - QPointF(18, 18), HubRadius * 1.4);
    body.setColorAt(0, QColor(74, 78, 85));
    body.setColorAt(1, QColor(22, 23, 26));
    p.setPen(QPen(QColor(10, 10, 12), 2));
    p.setBrush(body);
    p.drawEllipse(WheelCentre, HubRadius, HubRadius);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 156, 164));
    for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(30.0 + 60.0 * i);
        p.drawEllipse(WheelCentre + QPointF(qCos(a), qSin(a)) * 43, 5, 5);
    }

    QRadialGradient cap(WheelCentre - QPointF(8, 8), 34);
    cap.setColorAt(0, QColor(120, 126, 134));
    cap.setColorAt(1, QColor(40, 42, 46));
    p.setPen(QPen(QColor(170, 176, 184), 3));
    p.setBrush(cap);
    p.drawEllipse(WheelCentre, 28, 28);
}

QImage drawWheel()
{
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawSpokes(p);
    drawRim(p);
    drawMarker(p);
    drawHub(p);
    return image;
}

// ----------------------------------------------------------- wheel base ---

// The base is drawn as stacked cylinders on a horizontal axis, seen from the
// front left: each front face is an ellipse squashed by FaceRatio. Drawing
// them back to front lets each piece hide the ones behind it.
constexpr qreal AxisY = 128;
constexpr qreal HousingRadius = 84;
constexpr qreal FaceRatio = 0.3;

struct Tone
{
    QColor light;
    QColor dark;
};

const Tone Anodised{QColor(104, 110, 118), QColor(30, 32, 36)};
const Tone FinTone{QColor(126, 132, 140), QColor(26, 27, 30)};
const Tone Machined{QColor(205, 210, 216), QColor(96, 101, 108)};

QRectF faceRect(qreal x, qreal radius)
{
    return QRectF(x - FaceRatio * radius, AxisY - radius, 2 * FaceRatio * radius, 2 * radius);
}

void drawCylinder(QPainter &p, qreal xFront, qreal xBack, qreal radius, const Tone &tone)
{
    QPainterPath side;
    side.addRect(QRectF(xFront, AxisY - radius, xBack - xFront, 2 * radius));
    QPainterPath back;
    back.addEllipse(faceRect(xBack, radius));
    side = side.united(back);

    QLinearGradient shade(0, AxisY - radius, 0, AxisY + radius);
    shade.setColorAt(0, tone.dark.lighter(140));
    shade.setColorAt(0.22, tone.light);
    shade.setColorAt(0.55, tone.dark);
    shade.setColorAt(1, tone.dark.darker(150));
    p.setPen(QPen(QColor(10, 10, 12), 1.2));
    p.setBrush(shade);
    p.drawPath(side);

    // The front face catches the light; keep it a touch brighter than the side.
    const QRectF face = faceRect(xFront, radius);
    QLinearGradient faceShade(face.topLeft(), face.bottomRight());
    faceShade.setColorAt(0, tone.light.lighter(115));
    faceShade.setColorAt(1, tone.dark.lighter(120));
    p.setBrush(faceShade);
    p.drawEllipse(face);
}

void drawShadow(QPainter &p)
{
    QRadialGradient shadow(QPointF(215, 262), 170);
    shadow.setColorAt(0, QColor(0, 0, 0, 90));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
    p.translate(215, 262);
    p.scale(1, 0.16);
    p.translate(-215, -262);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(215, 262), 170, 170);
    p.restore();
}

void drawMountingPlate(QPainter &p)
{
    // Plate top seen slightly from above, plus its front edge.
    const QPolygonF top({{108, 246}, {318, 246}, {342, 230}, {132, 230}});
    const QPolygonF edge({{108, 246}, {318, 246}, {318, 258}, {108, 258}});
    const QPolygonF end({{318, 246}, {342, 230}, {342, 242}, {318, 258}});
    p.setPen(QPen(QColor(10, 10, 12), 1.2));
    p.setBrush(QColor(70, 74, 80));
    p.drawPolygon(top);
    p.setBrush(QColor(36, 38, 42));
    p.drawPolygon(edge);
    p.setBrush(QColor(24, 25, 28));
    p.drawPolygon(end);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(16, 17, 19));
    for (qreal x : {130.0, 300.0})
        p.drawRoundedRect(QRectF(x, 236, 22, 6), 3, 3);

    // Foot block that carries the housing.
    QLinearGradient foot(0, 190, 0, 240);
    foot.setColorAt(0, QColor(50, 53, 58));
    foot.setColorAt(1, QColor(26, 27, 30));
    p.setPen(QPen(QColor(10, 10, 12), 1.2));
    p.setBrush(foot);
    p.drawPolygon(QPolygonF({{170, 190}, {300, 190}, {300, 240}, {170, 240}}));
    p.setBrush(QColor(62, 66, 72));
    p.drawPolygon(QPolygonF({{160, 196}, {170, 190}, {170, 240}, {160, 246}}));
}

void drawHousing(QPainter &p)
{
    const qreal r = HousingRadius;
    drawCylinder(p, 300, 326, r - 4, Anodised);
    // Cooling fins: raised rings with short gaps between them.
    for (qreal x = 289; x >= 240; x -= 11) {
        drawCylinder(p, x, x + 11, r - 4, Anodised);
        drawCylinder(p, x, x + 5, r + 6, FinTone);
    }
    drawCylinder(p, 140, 240, r, Anodised);
    drawCylinder(p, 134, 140, r - 8, Anodised);

    // Etched name: bare metal shows through, with a dark upper lip.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p.setFont(font);
    const QRectF label(166, AxisY - 42, 72, 16);
    p.setPen(QColor(8, 8, 10));
    p.drawText(label.translated(0, -1), Qt::AlignCenter, QStringLiteral("Quorvane"));
    p.setPen(QColor(176, 182, 190));
    p.drawText(label, Qt::AlignCenter, QStringLiteral("Quorvane"));

    // Status light ring around the shaft exit.
    p.setPen(QPen(Accent, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(faceRect(134, 46));
}

void drawFlange(QPainter &p)
{
    drawCylinder(p, 104, 134, 30, Machined);
    drawCylinder(p, 90, 104, 52, Machined);

    // Bolt circle on the quick-release face.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 42, 46));
    for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(60.0 * i);
        const QPointF bolt(90 + FaceRatio * 40 * qCos(a), AxisY + 40 * qSin(a));
        p.drawEllipse(bolt, 3.5 * FaceRatio + 1, 3.5);
    }
    drawCylinder(p, 80, 90, 20, Machined);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 32, 36));
    p.drawEllipse(faceRect(80, 8));
}

QImage drawWheelBase()
{
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawShadow(p);
    drawMountingPlate(p);
    drawHousing(p);
    drawFlange(p);
    return image;
}

// ----------------------------------------------------------------- icon ---

// The menu icon: the wheel, drawn at each size rather than scaled down from
// one picture, on a light disc so it stands out on dark panels too.
const int IconSizes[] = {48, 64, 128, 256};

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal scale = size / 400.0;
    p.scale(scale, scale);
    QRadialGradient disc(WheelCentre, 200);
    disc.setColorAt(0.0, QColor(250, 250, 252));
    disc.setColorAt(0.9, QColor(214, 218, 224));
    disc.setColorAt(1.0, QColor(190, 194, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(WheelCentre, 199, 199);
    // The wheel a little inside the disc.
    p.translate(WheelCentre);
    p.scale(0.9, 0.9);
    p.translate(-WheelCentre);
    drawSpokes(p);
    drawRim(p);
    drawMarker(p);
    drawHub(p);
    return image;
}

bool save(const QImage &image, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (image.save(path, "PNG"))
        return true;
    QTextStream(stderr) << "draw_resources: cannot write " << path << "\n";
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv); // needed for font rendering
    if (argc != 2) {
        QTextStream(stderr) << "usage: draw_resources <output directory>\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    bool ok = save(drawWheel(), dir, QStringLiteral("quorvane_gui_wheel_1_400px.png")) &&
              save(drawWheelBase(), dir, QStringLiteral("ov_quorvane_400px.png"));
    for (int size : IconSizes)
        ok = ok && save(drawIcon(size), dir, QStringLiteral("quorvane-config-%1.png").arg(size));
    return ok ? 0 : 1;
}
