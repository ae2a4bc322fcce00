/*
 * TracePlot draws a trace as stacked lanes: wheel angle, wheel speed, the enabled analog axes when
 * there are any, then button and effect timelines. paintEvent asks keptColumns for one column of
 * figures per device pixel across the shown span, builds a Layout from them, and redraws the
 * cached background (fills, grid, scales, names) only when that layout or the pixel size changes.
 * Each paint copies the background into a frame image and writes the curves into it pixel by
 * pixel. drawnRows records which rows each lane and column touched, so the next startFrame
 * restores only those pixels. Mouse moves, drags and wheel turns become signals in microseconds,
 * and figuresChanged follows a paint whose span figures differ from the last paint's.
 */
#include "traceplot.h"

#include "settingtexts.h"
#include "statustexts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// Logical pixels.
constexpr int kLeftMargin = 118;
constexpr int kRightMargin = 12;
constexpr int kTopMargin = 6;
constexpr int kBottomMargin = 22;
constexpr int kLaneSpacing = 10;
constexpr int kRowHeight = 14;
// The speed scale never shrinks below ±100 °/s; a larger peak is rounded up by niceCeiling, so a
// 340 °/s peak gives ±500.
constexpr double kLeastSpeedRange = 100; // degrees per second either way

constexpr QRgb kBackground = 0xffffffff;
constexpr QRgb kLaneFill = 0xfffafafa;
constexpr QRgb kGrid = 0xffe3e3e3;
constexpr QRgb kGapShade = 0xffffd4d4;
constexpr QRgb kAngleColour = 0xff1565c0;
constexpr QRgb kSpeedColour = 0xffe65100;
constexpr QRgb kButtonColour = 0xff3949ab;
constexpr QRgb kEffectColour = 0xff78909c;
constexpr QRgb kEffectChangedColour = 0xffff8f00;
const QRgb kAxisColours[kAnalogAxisCount] = {0xff6a1b9a, 0xff00838f, 0xffc62828, 0xff2e7d32,
                                             0xfff9a825, 0xff5d4037, 0xff546e7a};

// 1, 2, 5, 10, 20, 50, ...: the first at or above `value`.
double niceCeiling(double value)
{
    // The 1e-9 floor keeps log10 defined for zero or negative values. For 340 the magnitude is 100
    // and the loop returns 500; for 0.09 it is 0.01 and returns 0.1.
    const double magnitude = std::pow(10.0, std::floor(std::log10(std::max(value, 1e-9))));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * magnitude >= value)
            return step * magnitude;
    return 10 * magnitude;
}

QString numberText(double value)
{
    // Six significant digits with trailing zeros dropped, so labels read "0.5" or "60", not
    // "0.500000".
    return QString::number(value, 'g', 6);
}

// Names come out in ascending bit order, the same order drawTimeline gives the rows, so
// rowNames[r] labels row r.
QStringList bitNames(uint32_t bits, const std::function<QString(int)> &name)
{
    QStringList names;
    for (int bit = 0; bit < 32; ++bit)
        if (bits & (1u << bit))
            names << name(bit);
    return names;
}

QString effectName(int bit)
{
    // If effectsInMemory returns no entry, value(0) yields a default entry and the row's name is
    // empty.
    return effectsInMemory(1u << bit, 0).value(0).name;
}
} // namespace

// paintEvent redraws the cached background only when this reports a difference or the pixel size
// changed, so it compares what drawBackground paints from.
bool TracePlot::Layout::operator==(const Layout &other) const
{
    if (plot != other.plot || legend != other.legend || relativeTimes != other.relativeTimes ||
        spanUs != other.spanUs || originUs != other.originUs || lanes.size() != other.lanes.size())
        return false;
    for (size_t i = 0; i < lanes.size(); ++i) {
        const Lane &a = lanes[i], &b = other.lanes[i];
        if (a.title != b.title || a.top != b.top || a.height != b.height || a.low != b.low ||
            a.high != b.high || a.rowNames != b.rowNames || a.emptyText != b.emptyText)
            return false;
    }
    return true;
}

TracePlot::TracePlot(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tracePlot"));
    // Tracking makes cursorMoved fire on plain moves, not only while a button is held.
    setMouseTracking(true);
    // Every paint covers each exposed pixel, with the background fill or the frame image, so Qt
    // need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TracePlot::showTrace(const InputTrace *shown, qint64 from, qint64 to, bool relative,
                          bool repaintNow)
{
    // The same trace moving on changes the plot only; the scales, names and
    // times around it stay (paintEvent asks for the rest when they do not).
    const bool samePlot =
        shown == trace && relative == relativeTimes && !shownLayout.plot.isEmpty();
    // Only the pointer is kept, and paintEvent dereferences it later, so the trace must stay alive
    // while shown.
    trace = shown;
    fromUs = from;
    // Keeps the span at least 1 µs, so timeAt, the cursor position and the layout never divide by
    // zero.
    toUs = std::max(to, from + 1);
    relativeTimes = relative;
    if (!repaintNow && samePlot)
        return; // the next paint, asked for or not, shows the span as it is then
    if (samePlot) {
        // shownLayout.plot is in device pixels; dividing by the ratio gives widget coordinates,
        // and toAlignedRect rounds outward so no edge column is left out.
        const qreal ratio = devicePixelRatioF();
        const QRectF &plot = shownLayout.plot;
        update(QRectF(plot.topLeft() / ratio, plot.size() / ratio).toAlignedRect());
    } else {
        update();
    }
}

void TracePlot::setCursorTime(std::optional<qint64> timeUs)
{
    // Skipping an unchanged time avoids repainting on every mouse move within the same
    // microsecond.
    if (cursorUs == timeUs)
        return;
    cursorUs = timeUs;
    // The cursor line crosses every lane, so the whole widget is repainted.
    update();
}

qint64 TracePlot::timeAt(int x) const
{
    // Pixels in the margins clamp to the span's ends. With width 730 the plot is 600 wide; over
    // 0–10 s, x = 418 gives offset 300 and 5,000,000 µs.
    const int plotWidth = std::max(1, width() - kLeftMargin - kRightMargin);
    const qint64 offset = qint64(std::clamp(x - kLeftMargin, 0, plotWidth));
    return fromUs + (toUs - fromUs) * offset / plotWidth;
}

TracePlot::Layout TracePlot::layoutFor(const TraceColumns &columns, const QSize &pixels) const
{
    const qreal ratio = devicePixelRatioF();
    Layout layout;
    // The rectangle is in device pixels, and its width is the column count paintEvent asked
    // keptColumns for.
    layout.plot = QRect(int(kLeftMargin * ratio), int(kTopMargin * ratio), columns.width,
                        pixels.height() - int((kTopMargin + kBottomMargin) * ratio));
    layout.relativeTimes = relativeTimes;
    layout.spanUs = toUs - fromUs;
    // Relative times count back from the right edge; absolute ones are seconds since the trace's
    // first report.
    if (relativeTimes)
        layout.originUs = 0;
    else
        layout.originUs =
            fromUs - (trace && !trace->reports.empty() ? trace->reports.front().timeUs : 0);

    // paintEvent returns early without a trace, so the trace here is always set.
    const TraceContext &context = trace->context;
    uint32_t buttons = 0, effects = 0;
    // A row exists only for a button or effect that is on somewhere in the span, not for every
    // possible bit.
    for (uint32_t held : columns.buttons)
        buttons |= held;
    for (uint32_t inMemory : columns.effects)
        effects |= inMemory;
    bool anyAxis = false;
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        if (context.axisEnabled[size_t(axis)]) {
            layout.legend << analogAxisNames().value(axis);
            anyAxis = true;
        }
    }

    Lane angle;
    // With no steering range the lane shows percent of travel, ±50; a range of 900 gives ±450°.
    const double halfRange = context.steeringRange ? context.steeringRange / 2.0 : 50.0;
    angle.title = context.steeringRange ? tr("Wheel angle (°)") : tr("Wheel (% of travel)");
    angle.low = -halfRange;
    angle.high = halfRange;
    Lane speed;
    speed.title = tr("Wheel speed (°/s)");
    speed.high = niceCeiling(std::max(kLeastSpeedRange, columns.figures.peakSpeed.value_or(0)));
    speed.low = -speed.high;
    Lane axes;
    axes.title = tr("Axes (%)");
    axes.low = 0;
    axes.high = 100;
    Lane buttonLane;
    buttonLane.title = tr("Buttons");
    buttonLane.timeline = true;
    buttonLane.emptyText = tr("Buttons: none pressed");
    // Bits count from 0, but buttons are named from 1.
    buttonLane.rowNames = bitNames(buttons, [](int bit) { return tr("Button %1").arg(bit + 1); });
    Lane effectLane;
    effectLane.title = tr("Effects");
    effectLane.timeline = true;
    effectLane.emptyText = tr("Effects: none in use");
    effectLane.rowNames = bitNames(effects, effectName);

    // The timelines take a row each; the curves share what is left, 3:2:3.
    const int spacing = int(kLaneSpacing * ratio);
    const auto rowsHeight = [&](const Lane &lane) {
        // Even an empty timeline keeps one 14-pixel row, so its emptyText fits.
        return int(std::max(1, int(lane.rowNames.size())) * kRowHeight * ratio);
    };
    buttonLane.height = rowsHeight(buttonLane);
    effectLane.height = rowsHeight(effectLane);
    const int curveLanes = anyAxis ? 3 : 2;
    // With a 600-pixel plot, two buttons, no effects and axes shown: 600 − 28 − 14 − 40 = 518, so
    // angle gets 194, speed 129 and axes the remaining 195. The floor of 30 keeps the curves
    // visible in a very short widget.
    const int curves = std::max(30, layout.plot.height() - buttonLane.height - effectLane.height -
                                        (curveLanes + 1) * spacing);
    const int weightSum = anyAxis ? 8 : 5;
    angle.height = curves * 3 / weightSum;
    speed.height = curves * 2 / weightSum;
    // The axes lane takes the remainder, so any rounding loss lands there. Without axes this value
    // goes unused.
    axes.height = curves - angle.height - speed.height;

    // The order matters: paintEvent takes lanes[0] as angle and lanes[1] as speed, treats five
    // lanes as having axes at [2], and uses the last two as timelines.
    layout.lanes = {angle, speed};
    if (anyAxis)
        layout.lanes.push_back(axes);
    layout.lanes.push_back(buttonLane);
    layout.lanes.push_back(effectLane);
    int top = layout.plot.top();
    for (Lane &lane : layout.lanes) {
        lane.top = top;
        top += lane.height + spacing;
    }
    return layout;
}

void TracePlot::drawBackground(const Layout &layout, qreal ratio)
{
    // Tells startFrame to copy the whole new background instead of restoring only the touched
    // pixels.
    frameFresh = true;
    background = QImage(size() * ratio, QImage::Format_RGB32);
    background.fill(kBackground);
    // With the ratio set, the painter works in logical pixels while the image holds device pixels.
    background.setDevicePixelRatio(ratio);
    QPainter painter(&background);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetrics metrics = painter.fontMetrics();
    const auto logical = [ratio](int devicePixels) { return devicePixels / ratio; };
    const QRectF plot(logical(layout.plot.left()), logical(layout.plot.top()),
                      logical(layout.plot.width()), logical(layout.plot.height()));
    const QColor text(0x42, 0x42, 0x42), grid = QColor::fromRgb(kGrid);

    // The time grid: about one line every 90 pixels, at round seconds.
    const double spanSeconds = layout.spanUs / 1e6;
    // Over a 10 s span 600 pixels wide, 10 × 90 / 600 = 1.5 rounds up to a 2 s grid.
    const double step = niceCeiling(spanSeconds * 90 / std::max(1.0, plot.width()));
    const double originSeconds = layout.originUs / 1e6;
    std::vector<std::pair<double, QString>> ticks; // x, label
    if (layout.relativeTimes) {
        // The 1e-9 tolerance keeps the tick at the span's start when repeated additions land a
        // hair past it.
        for (double back = 0; back <= spanSeconds + 1e-9; back += step)
            ticks.push_back({plot.right() - back / spanSeconds * plot.width(),
                             back == 0 ? tr("now") : tr("−%1 s").arg(numberText(back))});
    } else {
        // Starts at the first multiple of the step at or after the origin, so ticks fall on round
        // times.
        for (double t = std::ceil(originSeconds / step) * step; t <= originSeconds + spanSeconds;
             t += step)
            ticks.push_back({plot.left() + (t - originSeconds) / spanSeconds * plot.width(),
                             tr("%1 s").arg(numberText(t))});
    }

    for (const Lane &lane : layout.lanes) {
        const QRectF area(plot.left(), logical(lane.top), plot.width(), logical(lane.height));
        painter.fillRect(area, QColor::fromRgb(kLaneFill));
        painter.setPen(grid);
        for (const auto &tick : ticks)
            painter.drawLine(QPointF(tick.first, area.top()), QPointF(tick.first, area.bottom()));
        painter.setPen(text);
        QFont bold = painter.font();
        bold.setBold(true);
        // The bold font applies only to the title; metrics were taken earlier from the normal
        // font.
        painter.save();
        painter.setFont(bold);
        // Inside the lane, as the legend: the margin holds the values. A
        // timeline's rows name themselves.
        if (!lane.timeline)
            painter.drawText(QPointF(area.left() + 6, area.top() + metrics.ascent() + 1),
                             lane.title);
        painter.restore();
        if (lane.timeline) {
            // Row names sit right-aligned in the left margin, one per row, top to bottom.
            const double rowHeight = area.height() / std::max(1, int(lane.rowNames.size()));
            for (int row = 0; row < lane.rowNames.size(); ++row)
                painter.drawText(
                    QRectF(2, area.top() + row * rowHeight, kLeftMargin - 8, rowHeight),
                    Qt::AlignRight | Qt::AlignVCenter, lane.rowNames[row]);
            if (lane.rowNames.isEmpty())
                painter.drawText(area.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                 lane.emptyText);
            continue;
        }
        // Curves: the top, the middle and the bottom of the range.
        for (double value : {lane.high, (lane.high + lane.low) / 2, lane.low}) {
            // For a ±450° lane the three lines are at 450, 0 and −450.
            const double y =
                area.bottom() - (value - lane.low) / (lane.high - lane.low) * area.height();
            painter.setPen(grid);
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            painter.setPen(text);
            // Kept inside the lane, so the ends of two lanes never overlap.
            const double labelTop = std::clamp(y - metrics.height() / 2.0, double(area.top()),
                                               double(area.bottom()) - metrics.height());
            painter.drawText(QRectF(2, labelTop, kLeftMargin - 8, metrics.height()),
                             Qt::AlignRight | Qt::AlignVCenter, numberText(value));
        }
        // The axes lane is recognised by its translated title. Its legend is laid out right to
        // left from the lane's right edge, each name in its axis colour.
        if (lane.title == tr("Axes (%)")) {
            double x = area.right() - 4;
            for (int i = int(layout.legend.size()) - 1; i >= 0; --i) {
                const QString &name = layout.legend[i];
                const int axis = int(analogAxisNames().indexOf(name));
                x -= metrics.horizontalAdvance(name);
                // indexOf returns −1 for an unknown name, and the max keeps the colour index in
                // range.
                painter.setPen(QColor::fromRgb(kAxisColours[std::max(0, axis)]));
                painter.drawText(QPointF(x, area.top() + metrics.ascent() + 1), name);
                x -= 10;
            }
        }
    }
    painter.setPen(text);
    for (const auto &tick : ticks) {
        const int width = metrics.horizontalAdvance(tick.second);
        // Labels centre on their tick but may reach at most 20 pixels into the left margin and
        // never past the plot's right edge.
        const double x =
            std::clamp(tick.first - width / 2.0, plot.left() - 20, plot.right() - width);
        painter.drawText(QPointF(x, plot.bottom() + metrics.ascent() + 4), tick.second);
    }
    // Stored last, so the next paint compares against what was actually drawn.
    shownLayout = layout;
}

void TracePlot::startFrame(int columns)
{
    // drawnRows holds one inclusive row range per lane and column, at index lane × columns +
    // column. {1, 0} (first > last) means untouched.
    const size_t cells = shownLayout.lanes.size() * size_t(std::max(0, columns));
    // A full copy is needed after a new background, a resize, a new column count or a new lane
    // count, because the recorded ranges no longer match the pixels.
    if (frameFresh || frame.size() != background.size() || columns != frameColumns ||
        drawnRows.size() != cells) {
        frame = background.copy();
        frameColumns = columns;
        drawnRows.assign(cells, {1, 0});
        frameFresh = false;
        return;
    }
    // Otherwise only the pixels drawn last frame are restored from the background, which costs far
    // less than copying the whole image. The stride is shared because frame began as a copy of the
    // same-sized background.
    const uchar *const from = background.constBits();
    uchar *const to = frame.bits();
    const qsizetype stride = frame.bytesPerLine();
    const int left = shownLayout.plot.left();
    for (size_t cell = 0; cell < drawnRows.size(); ++cell) {
        auto &[first, last] = drawnRows[cell];
        const int x = left + int(cell % size_t(columns));
        for (int y = first; y <= last; ++y)
            reinterpret_cast<QRgb *>(to + y * stride)[x] =
                reinterpret_cast<const QRgb *>(from + y * stride)[x];
        first = 1;
        last = 0;
    }
}

void TracePlot::drawColumn(const Lane &lane, int column, int y0, int y1, QRgb colour)
{
    if (y0 > y1)
        std::swap(y0, y1);
    // Columns outside the plot are dropped. Rows are not checked, so callers keep y inside the
    // lane.
    if (column < 0 || column >= frameColumns)
        return;
    uchar *const bits = frame.bits();
    const qsizetype stride = frame.bytesPerLine();
    const int x = shownLayout.plot.left() + column;
    for (int y = y0; y <= y1; ++y)
        reinterpret_cast<QRgb *>(bits + y * stride)[x] = colour;
    // Recording the rows lets the next startFrame undo exactly this bar.
    markDrawn(lane, column, y0, y1);
}

void TracePlot::markDrawn(const Lane &lane, int column, int y0, int y1)
{
    if (column < 0 || column >= frameColumns)
        return;
    // The lane's index comes from its address, so lane must be an element of shownLayout.lanes,
    // not a copy.
    const size_t laneIndex = size_t(&lane - shownLayout.lanes.data());
    auto &[first, last] = drawnRows[laneIndex * size_t(frameColumns) + size_t(column)];
    if (first > last) {
        first = y0;
        last = y1;
    } else {
        first = std::min(first, y0);
        last = std::max(last, y1);
    }
}

void TracePlot::shadeColumn(const Lane &lane, int column)
{
    // Over the lane's fill only: its name, the legend and the grid stay legible.
    if (column < 0 || column >= frameColumns)
        return;
    const int x = shownLayout.plot.left() + column;
    const uchar *const from = background.constBits();
    uchar *const to = frame.bits();
    const qsizetype stride = frame.bytesPerLine();
    // Only pixels that are plain lane fill in the background turn red, so grid lines and text keep
    // their colours.
    for (int y = lane.top; y < lane.top + lane.height; ++y)
        if (reinterpret_cast<const QRgb *>(from + y * stride)[x] == kLaneFill)
            reinterpret_cast<QRgb *>(to + y * stride)[x] = kGapShade;
    // The whole lane height is marked, so the next frame restores every shaded pixel.
    markDrawn(lane, column, lane.top, lane.top + lane.height - 1);
}

void TracePlot::drawLine(const Lane &lane, const std::vector<ColumnRange> &series, QRgb colour)
{
    const int bottom = lane.top + lane.height - 1;
    // Value ranges map onto height − 1 pixels. In a ±450 lane with top 6 and height 194, value 0
    // gives 199 − 96.5, which rounds to row 103.
    const double scale = (lane.height - 1) / (lane.high - lane.low);
    const auto yOf = [&](float value) {
        return std::clamp(int(std::lround(bottom - (value - lane.low) * scale)), lane.top, bottom);
    };
    int previous = -1;
    int previousY = 0;
    // Each column with data becomes a vertical bar from its lowest to its highest value. Columns
    // without data stay blank unless a later column joins across them.
    for (int c = 0; c < int(series.size()); ++c) {
        const ColumnRange &range = series[size_t(c)];
        if (!range.hasData)
            continue;
        const int firstY = yOf(range.first);
        if (range.joinsPrevious && previous >= 0) {
            // Across the columns between, as a straight line.
            for (int k = previous + 1; k <= c; ++k) {
                // This links the previous column's last value to this column's first value. From
                // row 100 at column 4 to row 120 at column 6, column 5 gets rows 100–110 and
                // column 6 gets rows 110–120.
                const int y0 =
                    previousY + (firstY - previousY) * (k - 1 - previous) / (c - previous);
                const int y1 = previousY + (firstY - previousY) * (k - previous) / (c - previous);
                drawColumn(lane, k, y0, y1, colour);
            }
        }
        drawColumn(lane, c, yOf(range.low), yOf(range.high), colour);
        previous = c;
        previousY = yOf(range.last);
    }
}

void TracePlot::drawTimeline(const Lane &lane, const std::vector<uint32_t> &held,
                             const std::vector<uint32_t> *marked, QRgb colour, QRgb markedColour)
{
    // Integer rows, with an inset of one fifth of a row (at least 1). A 14-pixel row draws its bar
    // 2 pixels in from the top and 3 pixels in from the bottom.
    const int rowHeight = lane.rowNames.isEmpty() ? 0 : lane.height / lane.rowNames.size();
    const int inset = std::max(1, rowHeight / 5);
    int row = 0;
    // A row is taken only by a bit that is set in some column, which is the same set layoutFor
    // named. Stopping at rowNames.size() keeps the bars inside the lane.
    for (int bit = 0; bit < 32 && row < lane.rowNames.size(); ++bit) {
        const uint32_t mask = 1u << bit;
        bool any = false;
        for (uint32_t h : held)
            any = any || (h & mask);
        if (!any)
            continue;
        const int top = lane.top + row * rowHeight + inset;
        const int bottom = lane.top + (row + 1) * rowHeight - inset;
        for (size_t c = 0; c < held.size(); ++c) {
            if (!(held[c] & mask) || bottom <= top)
                continue;
            // Effect columns flagged in effectsChanged take the marked colour; buttons pass no
            // marks.
            const QRgb shade = marked && ((*marked)[c] & mask) ? markedColour : colour;
            drawColumn(lane, int(c), top, bottom - 1, shade);
        }
        ++row;
    }
}

void TracePlot::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!trace) {
        painter.fillRect(rect(), QColor::fromRgb(kBackground));
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    const int plotWidth = std::max(1, pixels.width() - int((kLeftMargin + kRightMargin) * ratio));
    // One column per device pixel, so each curve bar is exactly one pixel wide.
    const TraceColumns &columns = keptColumns.of(*trace, fromUs, toUs, plotWidth);
    const Layout layout = layoutFor(columns, pixels);
    if (!(layout == shownLayout) || background.size() != pixels) {
        drawBackground(layout, ratio);
        if (!event->rect().contains(rect()))
            update(); // the scales around the plot changed too
    }

    // Gaps are shaded before any line is drawn, so the curves show on top of the shading.
    startFrame(columns.width);
    for (int c = 0; c < columns.width; ++c) {
        if (!columns.gap[size_t(c)])
            continue;
        for (const Lane &lane : shownLayout.lanes)
            shadeColumn(lane, c);
    }
    const std::vector<Lane> &lanes = shownLayout.lanes;
    drawLine(lanes[0], columns.series[AngleSeries], kAngleColour);
    drawLine(lanes[1], columns.series[SpeedSeries], kSpeedColour);
    const bool anyAxis = lanes.size() == 5;
    if (anyAxis) {
        for (int axis = 0; axis < kAnalogAxisCount; ++axis)
            if (trace->context.axisEnabled[size_t(axis)])
                drawLine(lanes[2], columns.series[size_t(FirstAxisSeries + axis)],
                         kAxisColours[axis]);
    }
    drawTimeline(lanes[lanes.size() - 2], columns.buttons, nullptr, kButtonColour, 0);
    drawTimeline(lanes.back(), columns.effects, &columns.effectsChanged, kEffectColour,
                 kEffectChangedColour);
    const QRect exposed = event->rect();
    // Only the exposed part is copied, taking the source rectangle in device pixels.
    painter.drawImage(exposed, frame,
                      QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio));

    // The cursor is painted on the widget, not into frame, so it never needs restoring. It shows
    // only when its time lies in [from, to).
    if (cursorUs && *cursorUs >= fromUs && *cursorUs < toUs) {
        const double x = kLeftMargin + double(*cursorUs - fromUs) / double(toUs - fromUs) *
                                           (width() - kLeftMargin - kRightMargin);
        painter.setPen(QColor(0x21, 0x21, 0x21));
        painter.drawLine(QPointF(x, kTopMargin), QPointF(x, height() - kBottomMargin));
    }
    const SpanFigures &now = columns.figures;
    const bool changed = now.peakSpeed != lastFigures.peakSpeed || now.gaps != lastFigures.gaps ||
                         now.axisLowest != lastFigures.axisLowest ||
                         now.axisHighest != lastFigures.axisHighest;
    lastFigures = now;
    // Listeners are told after the paint, so they read the figures of the span as drawn.
    if (changed)
        emit figuresChanged();
}

void TracePlot::mouseMoveEvent(QMouseEvent *event)
{
    const int x = event->pos().x();
    if (dragFromX && (event->buttons() & Qt::LeftButton)) {
        const int plotWidth = std::max(1, width() - kLeftMargin - kRightMargin);
        // Moving left gives a positive shift. Over a 10 s span on 600 pixels, a 60-pixel move left
        // sends +1,000,000 µs.
        emit dragged((toUs - fromUs) * (*dragFromX - x) / plotWidth);
        // Resetting the anchor makes each move send only its own increment.
        dragFromX = x;
    }
    emit cursorMoved(timeAt(x));
}

void TracePlot::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragFromX = event->pos().x();
}

void TracePlot::leaveEvent(QEvent *)
{
    dragFromX.reset();
    emit cursorLeft();
}

void TracePlot::wheelEvent(QWheelEvent *event)
{
    // One notch is 120 units. Smaller high-resolution deltas give 0 steps and are dropped without
    // being added up, and −240 gives −2.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        emit zoomRequested(steps, timeAt(int(event->position().x())));
    // Accepting the event keeps the wheel from also scrolling a parent widget.
    event->accept();
}
