/*
 * Plots the wheel and axis reports, either live from the link's report ring or from an opened
 * recording file. One follower copies the ring into `history`, kept to between one and two
 * minutes. During a recording a second follower, `catcher`, copies into `caught`, whether or not
 * the view is shown or paused. Wheel-input signals call refresh, which takes new reports, moves
 * viewEnd to now while live and lets the plot repaint at most every 75 ms. A 250 ms timer
 * refreshes when no frames come and updates the labels. Opening a file makes shownTrace return it
 * until showLive goes back to the ring.
 */
#include "liveview.h"

#include "devicesession.h"
#include "linkreport.h"
#include "settingtexts.h"
#include "statustexts.h"
#include "toolpaths.h"
#include "traceplot.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {
constexpr qint64 kSecondUs = 1000000;
constexpr qint64 kKeptUs = 60 * kSecondUs; // the longest span
// Period of the label timer, and the longest a refresh waits when no wheel frames come.
constexpr int kTextsMs = 250;
// Least time between plot repaints while live.
constexpr int kFrameMs = 75;

QString secondsText(qint64 us)
{
    return QStringLiteral("%1 s").arg(us / 1e6, 0, 'f', 3);
}

// Names each set bit from the lowest: with names of bit + 1, 0b101 gives "1, 3".
QString bitList(uint32_t bits, const std::function<QString(int)> &name)
{
    QStringList names;
    for (int bit = 0; bit < 32; ++bit)
        if (bits & (1u << bit))
            names << name(bit);
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

QString effectsText(uint32_t inMemory, uint32_t changed)
{
    QStringList names;
    for (const EffectEntry &effect : effectsInMemory(inMemory, changed))
        names << effect.name + (effect.recentlyChanged ? QStringLiteral(" (changed)") : QString());
    return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}
} // namespace

LiveView::LiveView(DeviceSession &deviceSession, QWidget *parent)
    : QWidget(parent), session(deviceSession), span(10 * kSecondUs)
{
    setObjectName(QStringLiteral("liveView"));
    setWindowTitle(tr("Live"));

    spanComboBox = new QComboBox;
    spanComboBox->setObjectName(QStringLiteral("spanComboBox"));
    for (int seconds : kSpans)
        spanComboBox->addItem(tr("%1 s").arg(seconds), seconds);
    // Selects 10 s to match the span the constructor starts with.
    spanComboBox->setCurrentIndex(spanComboBox->findData(10));
    connect(spanComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { setSpanSeconds(spanComboBox->itemData(index).toInt()); });

    pauseButton = new QPushButton(tr("Pause"));
    pauseButton->setObjectName(QStringLiteral("pauseButton"));
    pauseButton->setCheckable(true);
    connect(pauseButton, &QPushButton::toggled, this, &LiveView::setPaused);

    recordButton = new QPushButton(tr("Record"));
    recordButton->setObjectName(QStringLiteral("recordButton"));
    recordButton->setCheckable(true);
    recordButton->setToolTip(tr("Records every report to a CSV file, to open here again or to "
                                "attach to a forum post or a support request"));
    // clicked carries the new checked state: checking starts a recording, unchecking stops it and
    // asks for a file.
    connect(recordButton, &QPushButton::clicked, this, [this](bool start) {
        if (start) {
            startRecording();
            return;
        }
        stopRecording();
        askWhereToSave();
    });

    openButton = new QPushButton(tr("Open recording..."));
    openButton->setObjectName(QStringLiteral("openRecordingButton"));
    connect(openButton, &QPushButton::clicked, this, &LiveView::askWhatToOpen);

    liveButton = new QPushButton(tr("Back to live"));
    liveButton->setObjectName(QStringLiteral("liveButton"));
    // Shown only while a recording file is open.
    liveButton->hide();
    connect(liveButton, &QPushButton::clicked, this, &LiveView::showLive);

    sourceLabel = new QLabel;
    sourceLabel->setObjectName(QStringLiteral("sourceLabel"));
    sourceLabel->setWordWrap(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("Span:")));
    bar->addWidget(spanComboBox);
    bar->addWidget(pauseButton);
    bar->addWidget(recordButton);
    bar->addWidget(openButton);
    bar->addWidget(liveButton);
    bar->addWidget(sourceLabel, 1);

    plot = new TracePlot;
    connect(plot, &TracePlot::cursorMoved, this, [this](qint64 timeUs) {
        // The cursor time is kept here and also given to the plot, so the plot's cursor and the
        // reading label show the same instant.
        cursorUs = timeUs;
        plot->setCursorTime(timeUs);
        showCursorReading();
    });
    connect(plot, &TracePlot::cursorLeft, this, [this] {
        cursorUs.reset();
        plot->setCursorTime(std::nullopt);
        showCursorReading();
    });
    connect(plot, &TracePlot::figuresChanged, this, &LiveView::showFigures);
    connect(plot, &TracePlot::zoomRequested, this, &LiveView::zoom);
    connect(plot, &TracePlot::dragged, this, &LiveView::drag);

    const auto textLabel = [](const char *name) {
        auto *label = new QLabel;
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText); // laid out four times a second: no rich text engine
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    readingLabel = textLabel("readingLabel");
    figuresLabel = textLabel("figuresLabel");
    linkLabel = textLabel("linkLabel");
    // Two lines each from the start: texts that change four times a second
    // and wrap now and then would otherwise move the graphs up and down and
    // have the whole tab laid out and painted again.
    for (QLabel *label : {readingLabel, figuresLabel, linkLabel})
        label->setMinimumHeight(2 * label->fontMetrics().lineSpacing() + 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(plot, 1);
    layout->addWidget(readingLabel);
    layout->addWidget(figuresLabel);
    layout->addWidget(linkLabel);

    textTimer = new QTimer(this);
    connect(textTimer, &QTimer::timeout, this, [this] {
        // The wheel frames refresh the graphs 25 times a second; this moves
        // them on when none come (the wheel base not operational, stalled).
        if (!sinceRefresh.isValid() || sinceRefresh.elapsed() >= kTextsMs)
            refresh();
        updateTexts();
    });
    // Each wheel frame brings about 40 new reports.
    connect(&session, &DeviceSession::wheelInput, this, &LiveView::refresh);
    // Fills history with the last minute the ring still holds, so the first show has something to
    // draw.
    catchUpFromRing();
}

LiveView::~LiveView() = default;

const InputTrace &LiveView::shownTrace() const
{
    return opened ? opened->trace : history;
}

void LiveView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // While hidden, refresh does not follow the ring, so history is rebuilt from it on show.
    catchUpFromRing();
    textTimer->start(kTextsMs);
    refresh();
    updateTexts();
}

void LiveView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A recording goes on while the view is away; it needs the timer.
    if (!recording)
        textTimer->stop();
}

void LiveView::catchUpFromRing()
{
    const InputReportRing &ring = session.link.inputReports;
    // Rebuilt from scratch, from one minute before the ring's last look. The plot is then told its
    // trace was refilled.
    history.reports.clear();
    follower.startAt(ring, ring.lastLookUs() - kKeptUs);
    follower.appendNew(ring, history.reports);
    plot->traceRefilled();
}

void LiveView::refresh()
{
    // Marks this refresh, so the timer refreshes only after 250 ms with no wheel frame.
    sinceRefresh.start();
    const InputReportRing &ring = session.link.inputReports;
    if (recording) {
        // Taken before the visibility check, so a recording follows the ring while hidden or
        // paused.
        catcher.appendNew(ring, caught.trace.reports);
        const qint64 caughtUs = ring.lastLookUs() - recordingFromUs;
        // Past the longest recording it stops as if the button were clicked. setChecked emits
        // toggled, not clicked, so the stop and the save dialog are done here.
        if (caughtUs > kLongestRecordingSeconds * kSecondUs) {
            recordButton->setChecked(false);
            stopRecording();
            askWhereToSave();
        }
    }
    // Hidden or paused, history stops following the ring until catchUpFromRing refills it.
    if (!isVisible() || paused)
        return;
    follower.appendNew(ring, history.reports);
    // A minute and a bit, trimmed now and then rather than every frame.
    std::vector<TimedInput> &reports = history.reports;
    // Trimmed only once it spans more than two minutes, back to the last minute, so the erase
    // happens about once a minute.
    if (!reports.empty() && reports.front().timeUs < reports.back().timeUs - 2 * kKeptUs) {
        const auto keep =
            std::lower_bound(reports.begin(), reports.end(), reports.back().timeUs - kKeptUs,
                             [](const TimedInput &r, qint64 t) { return r.timeUs < t; });
        reports.erase(reports.begin(), keep);
    }
    // The context is read again on every refresh, so a profile or axis change shows in the live
    // trace.
    history.context = traceContextOf(session.link, session.data);
    if (!opened) {
        // Up to the newest report, or on when they stopped coming.
        const qint64 newest = reports.empty() ? 0 : reports.back().timeUs;
        // Takes the later of the newest report and the ring's last look, so with no reports coming
        // the graph still scrolls, leaving empty time on the right.
        viewEnd = std::max(newest, ring.lastLookUs());
    }
    moveOn();
}

void LiveView::redraw()
{
    // Used after the span, the position or the source changes, and restarts the repaint timer.
    plot->showTrace(&shownTrace(), viewEnd - span, viewEnd, !opened && !paused);
    sinceRepaint.start();
    if (cursorUs)
        showCursorReading();
}

void LiveView::moveOn()
{
    // Live graphs move on at 12.5 frames a second, every other wheel frame:
    // a few pixels a frame at the usual spans, for half the cost of all 25.
    const bool repaintNow = !sinceRepaint.isValid() || sinceRepaint.elapsed() >= kFrameMs;
    // The trace goes to the plot on every frame so it can take the new reports; only some of those
    // frames repaint.
    plot->showTrace(&shownTrace(), viewEnd - span, viewEnd, !opened && !paused, repaintNow);
    if (repaintNow)
        sinceRepaint.start();
    if (cursorUs)
        showCursorReading();
}

void LiveView::updateTexts()
{
    if (!opened) {
        // The effects are fetched here, four times a second, rather than on every frame.
        history.effects = session.link.effectsHistory.since(viewEnd - kKeptUs, true);
        QStringList parts;
        for (const LinkFigure &figure : linkFigures(measureLinkHealth(session.link)))
            parts << figure.name + QStringLiteral(": ") + figure.value;
        linkLabel->setText(tr("USB link: ") + parts.join(QStringLiteral(" · ")));
    }
    showFigures();
    if (recording)
        recordButton->setText(
            tr("Stop recording (%1 s)")
                .arg((session.link.inputReports.lastLookUs() - recordingFromUs) / kSecondUs));
    // With no cursor the reading shows the newest report, so it is updated with the texts.
    if (!cursorUs)
        showCursorReading();
}

void LiveView::showFigures()
{
    const SpanFigures &figures = plot->figures();
    QStringList parts;
    parts << tr("Peak speed: %1")
                 .arg(figures.peakSpeed ? tr("%1 °/s").arg(qRound(*figures.peakSpeed)) : tr("—"));
    const QStringList names = analogAxisNames();
    for (int axis = 0; axis < kAnalogAxisCount; ++axis) {
        // An axis is listed only when the span gave it a lowest value.
        if (figures.axisLowest[size_t(axis)])
            parts << tr("%1 %2–%3 %")
                         .arg(names.value(axis))
                         .arg(*figures.axisLowest[size_t(axis)], 0, 'f', 1)
                         .arg(*figures.axisHighest[size_t(axis)], 0, 'f', 1);
    }
    if (figures.gaps > 0)
        parts << (figures.gaps == 1 ? tr("1 gap") : tr("%1 gaps").arg(figures.gaps));
    figuresLabel->setText(tr("Over the %1 s shown: ").arg(span / kSecondUs) +
                          parts.join(QStringLiteral(" · ")));
}

void LiveView::showCursorReading()
{
    const InputTrace &trace = shownTrace();
    // With no cursor, the newest report of the shown trace, or 0 when there is none.
    const qint64 at =
        cursorUs ? *cursorUs : (trace.reports.empty() ? 0 : trace.reports.back().timeUs);
    const auto reading = readingAt(trace, at);
    QString when;
    if (opened)
        when = secondsText(at);
    else
        when = cursorUs ? tr("−%1").arg(secondsText(viewEnd - at)) : tr("Now");
    if (!reading) {
        readingLabel->setText(trace.reports.empty() ? tr("No reports yet.")
                                                    : when + tr(": no report (a gap)"));
        return;
    }
    QStringList parts;
    // Rounded first, so a hair left of the centre reads 0.0°, not -0.0°.
    const double tenths = std::round(reading->angle * 10.0);
    parts << tr("wheel %1°").arg(tenths == 0.0 ? 0.0 : tenths / 10.0, 0, 'f', 1);
    parts
        << tr("speed %1").arg(reading->speed ? tr("%1 °/s").arg(qRound(*reading->speed)) : tr("—"));
    const QStringList names = analogAxisNames();
    for (int axis = 0; axis < kAnalogAxisCount; ++axis)
        if (trace.context.axisEnabled[size_t(axis)])
            parts
                << tr("%1 %2 %").arg(names.value(axis)).arg(reading->axes[size_t(axis)], 0, 'f', 1);
    parts << tr("buttons %1").arg(bitList(reading->buttons, [](int bit) {
        return QString::number(bit + 1);
    }));
    parts << tr("effects %1").arg(effectsText(reading->effects, reading->effectsChanged));
    readingLabel->setText(when + QStringLiteral(": ") + parts.join(QStringLiteral(" · ")));
}

void LiveView::setSpanSeconds(int seconds)
{
    // Kept between the first and last kSpans entries. A value with no matching item leaves the
    // combo box as it was.
    span = qint64(std::clamp(seconds, kSpans[0], kSpans[std::size(kSpans) - 1])) * kSecondUs;
    const int index = spanComboBox->findData(int(span / kSecondUs));
    if (index >= 0)
        spanComboBox->setCurrentIndex(index);
    redraw();
    updateTexts();
}

void LiveView::zoom(int steps, qint64 atUs)
{
    // Steps are subtracted from the combo box index and clamped to its range.
    const int index =
        std::clamp(spanComboBox->currentIndex() - steps, 0, spanComboBox->count() - 1);
    const qint64 before = span;
    setSpanSeconds(spanComboBox->itemData(index).toInt());
    // Live, the right edge stays now; otherwise the time under the mouse stays put.
    if (opened || paused) {
        // Scales the mouse's distance from the right edge by the span ratio. Going from 10 s to 20
        // s with the mouse 4 s left of the end puts the end 8 s right of the mouse.
        viewEnd = atUs + (viewEnd - atUs) * span / before;
        // drag(0) clamps the new end into the trace and redraws.
        drag(0);
    }
}

void LiveView::drag(qint64 byUs)
{
    const InputTrace &trace = shownTrace();
    // Live, the right edge follows now, so dragging does nothing.
    if ((!opened && !paused) || trace.reports.empty())
        return;
    const qint64 first = trace.reports.front().timeUs, last = trace.reports.back().timeUs;
    // The end stays within the trace. It is no earlier than one span after the first report,
    // unless the trace is shorter than a span, and no later than the last report.
    viewEnd = std::clamp(viewEnd + byUs, std::min(first + span, last), last);
    redraw();
    updateTexts();
}

void LiveView::setPaused(bool pause)
{
    // setChecked emits toggled, which calls back here: the nested call does the work, and this one
    // then returns at the next check.
    if (pauseButton->isChecked() != pause)
        pauseButton->setChecked(pause);
    if (paused == pause)
        return;
    paused = pause;
    // Resuming refills history, because the reports that came while paused were not followed.
    if (!paused)
        catchUpFromRing();
    refresh();
    redraw();
}

void LiveView::startRecording()
{
    const InputReportRing &ring = session.link.inputReports;
    recording = true;
    recordButton->setChecked(true);
    recordingFromUs = ring.lastLookUs();
    // Reports after the ring's last look: what this gives is the context and the tool version,
    // while the catcher brings the reports from the ring's newest on.
    caught = recordingOf(session.link, session.data, recordingFromUs + 1);
    catcher.startAfterNewest(ring);
    // The timer runs even while hidden, so refresh keeps catching reports and checking the length.
    textTimer->start(kTextsMs);
}

void LiveView::stopRecording()
{
    if (!recording)
        return;
    catcher.appendNew(session.link.inputReports, caught.trace.reports);
    // The effects for the whole recording are fetched once, at the end.
    caught.trace.effects = session.link.effectsHistory.since(recordingFromUs, true);
    // Dated here from the first caught report when recordingOf had no report to date it by.
    if (!caught.trace.reports.empty() && !caught.started.isValid())
        caught.started = QDateTime::currentDateTimeUtc().addMSecs(
            -(session.link.clock().nowUs() - caught.trace.reports.front().timeUs) / 1000);
    recording = false;
    recordButton->setChecked(false);
    recordButton->setText(tr("Record"));
    // Once not recording, the timer runs only while the view is shown.
    if (!isVisible())
        textTimer->stop();
}

bool LiveView::saveRecordingTo(const QString &path)
{
    if (caught.trace.reports.empty()) {
        showProblem(tr("Nothing was recorded: no reports came while recording."));
        return false;
    }
    QString error;
    if (!saveRecording(path, caught, error)) {
        showProblem(error);
        return false;
    }
    sourceLabel->setStyleSheet(QString());
    sourceLabel->setText(tr("Recorded %1 to %2")
                             .arg(secondsText(caught.trace.reports.back().timeUs -
                                              caught.trace.reports.front().timeUs),
                                  QDir::toNativeSeparators(path)));
    return true;
}

bool LiveView::openRecording(const QString &path)
{
    Recording loaded;
    QString error;
    if (!loadRecording(path, loaded, error)) {
        showProblem(error);
        return false;
    }
    opened = std::move(loaded);
    plot->traceRefilled(); // the same place holds another file
    openedPath = path;
    const InputTrace &trace = opened->trace;
    // The whole recording when it fits a span, else its start.
    const qint64 length = trace.reports.back().timeUs - trace.reports.front().timeUs;
    // Picks the shortest span that covers the whole length, else the longest; this relies on
    // kSpans going from short to long.
    int seconds = kSpans[std::size(kSpans) - 1];
    for (int candidate : kSpans) {
        if (candidate * kSecondUs >= length) {
            seconds = candidate;
            break;
        }
    }
    span = seconds * kSecondUs;
    spanComboBox->setCurrentIndex(spanComboBox->findData(seconds));
    // The view starts at the first report.
    viewEnd = trace.reports.front().timeUs + span;
    QString about = tr("Recording %1").arg(QFileInfo(path).fileName());
    if (!trace.context.profileName.isEmpty())
        about += tr(", profile %1").arg(trace.context.profileName);
    if (opened->started.isValid())
        about += tr(", %1").arg(
            opened->started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    about += tr(", %1 long").arg(secondsText(length));
    sourceLabel->setStyleSheet(QString());
    sourceLabel->setText(about);
    liveButton->show();
    // Pausing is turned off for a file, which moves only by dragging and zooming.
    pauseButton->setEnabled(false);
    linkLabel->setText(tr("USB link: not shown for a recording"));
    cursorUs.reset();
    redraw();
    updateTexts();
    return true;
}

void LiveView::showLive()
{
    // Back to the ring: pause is lifted, history refilled and the view moved to now.
    opened.reset();
    openedPath.clear();
    liveButton->hide();
    pauseButton->setEnabled(true);
    sourceLabel->clear();
    setPaused(false);
    // Needed when the view was not paused, because setPaused then returns early.
    catchUpFromRing();
    refresh();
    updateTexts();
}

void LiveView::showProblem(const QString &problem)
{
    sourceLabel->setStyleSheet(labelStyleSheet(LabelColour::Red));
    sourceLabel->setText(problem);
}

void LiveView::askWhereToSave()
{
    // Checked before the dialog, so no file name is asked for when nothing was recorded.
    if (caught.trace.reports.empty()) {
        showProblem(tr("Nothing was recorded: no reports came while recording."));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save recording"),
        documentsDir() + QLatin1Char('/') + recordingFileName(QDateTime::currentDateTime()),
        tr("Recordings (*.csv)"));
    // An empty path means the dialog was cancelled; the recording stays in caught.
    if (!path.isEmpty())
        saveRecordingTo(path);
}

void LiveView::askWhatToOpen()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open recording"), documentsDir(),
                                                      tr("Recordings (*.csv);;All files (*)"));
    if (!path.isEmpty())
        openRecording(path);
}
