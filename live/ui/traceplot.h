#pragma once

#include "inputtrace.h"

#include <QImage>
#include <QWidget>
#include <optional>

// The Live view's graphs, one lane under the other on one time axis: wheel
// angle, wheel speed, the analog axes in use, the buttons and the game's
// effects as timelines. Each series is drawn as the lowest to highest value
// of every pixel column, straight into an image: at 1 kHz a column holds
// many reports, and drawing them one by one would cost far more than the
// screen shows. Gaps break the lines and are shaded. The grid and the labels
// are drawn once into a picture of their own, again only when they change.
class TracePlot : public QWidget
{
    Q_OBJECT

public:
    explicit TracePlot(QWidget *parent = nullptr);

    // What to draw: the trace over [fromUs, toUs). With `relativeTimes` the
    // time axis counts seconds back from the right edge, otherwise from the
    // trace's first report. The trace must live until the next call.
    void showTrace(const InputTrace *trace, qint64 fromUs, qint64 toUs, bool relativeTimes,
                   bool repaintNow = true);
    // The trace shown was cleared or filled anew, not only added to.
    void traceRefilled() { keptColumns.forget(); }
    void setCursorTime(std::optional<qint64> timeUs);
    // The figures of the span as last drawn.
    const SpanFigures &figures() const { return lastFigures; }
    // The time at a point of the widget.
    qint64 timeAt(int x) const;

    QSize sizeHint() const override { return {900, 560}; }
    QSize minimumSizeHint() const override { return {420, 320}; }

signals:
    void figuresChanged(); // after a paint whose span's figures differ from the last
    void cursorMoved(qint64 timeUs);
    void cursorLeft();
    void zoomRequested(int steps, qint64 atUs); // positive: closer
    void dragged(qint64 byUs);                  // the span moved later by this much

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Lane
    {
        QString title;
        int top = 0;
        int height = 0;
        double low = 0;
        double high = 1;
        bool timeline = false;
        QStringList rowNames; // timelines: one row each
        QString emptyText;    // timelines with no row
    };
    struct Layout
    {
        QRect plot; // where the columns go, in device pixels
        std::vector<Lane> lanes;
        QStringList legend;
        bool relativeTimes = true;
        qint64 spanUs = 0;
        qint64 originUs = 0; // what the time labels count from
        bool operator==(const Layout &other) const;
    };
    Layout layoutFor(const TraceColumns &columns, const QSize &pixels) const;
    void drawBackground(const Layout &layout, qreal ratio);
    void drawLine(const Lane &lane, const std::vector<ColumnRange> &series, QRgb colour);
    void drawTimeline(const Lane &lane, const std::vector<uint32_t> &bits,
                      const std::vector<uint32_t> *marked, QRgb colour, QRgb markedColour);
    // The frame is the background with the traces drawn over it. Each paint
    // puts back only the pixels the last one drew, rather than copying the
    // whole background again.
    void startFrame(int columns);
    void drawColumn(const Lane &lane, int column, int y0, int y1, QRgb colour);
    void shadeColumn(const Lane &lane, int column); // reports are missing there
    void markDrawn(const Lane &lane, int column, int y0, int y1);

    const InputTrace *trace = nullptr;
    qint64 fromUs = 0;
    qint64 toUs = 1;
    bool relativeTimes = true;
    std::optional<qint64> cursorUs;
    std::optional<int> dragFromX;

    AlignedColumns keptColumns;
    Layout shownLayout;
    QImage background;
    QImage frame;
    bool frameFresh = false; // the background was drawn anew: the frame starts from it
    int frameColumns = 0;
    std::vector<std::pair<int, int>>
        drawnRows; // per lane and column, first and last; empty when first > last
    SpanFigures lastFigures;
};
