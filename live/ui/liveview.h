#pragma once

#include "inputtrace.h"
#include "recording.h"

#include <QElapsedTimer>
#include <QWidget>
#include <optional>

class DeviceSession;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class TracePlot;

// The Live view: scrolling graphs of every joystick report the session's
// device link reads, over a chosen span (2 to 60 s), with a cursor that
// reads every series at one instant, the span's peak speed and each axis's
// reached minimum and maximum, the USB link's health, recordings to CSV and
// recordings opened again. A tab or a window of its own.
//
// It talks to no device: whoever owns the session keeps reading reports (the
// wheel frame every 40 ms and the status pass), and the view draws what the
// link's ring holds after each frame. Hidden, it does nothing.
class LiveView : public QWidget
{
    Q_OBJECT

public:
    explicit LiveView(DeviceSession &session, QWidget *parent = nullptr);
    ~LiveView() override;

    static constexpr int kSpans[] = {2, 5, 10, 20, 30, 60}; // seconds
    static constexpr int kLongestRecordingSeconds = 600;

    void setSpanSeconds(int seconds);
    qint64 spanUs() const { return span; }
    void setPaused(bool paused);
    bool isPaused() const { return paused; }

    // Catches every report from now on until stopped; then saveRecordingTo
    // writes them. The Record button asks for the file.
    void startRecording();
    void stopRecording();
    bool isRecording() const { return recording; }
    // False with the reason shown in the view.
    bool saveRecordingTo(const QString &path);

    // Shows the file in place of the live reports, or says why it cannot.
    bool openRecording(const QString &path);
    void showLive();
    bool showsRecording() const { return opened.has_value(); }

    // Takes what the ring gained and redraws; the session's wheel frame and
    // a 250 ms timer call it.
    void refresh();
    // The time the graphs end at, on the link's clock (live) or the file's.
    qint64 endUs() const { return viewEnd; }
    const InputTrace &shownTrace() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void catchUpFromRing();
    void redraw();
    void moveOn(); // redraw, at the live graphs' frame rate
    void updateTexts();
    void showFigures();
    void showCursorReading();
    void zoom(int steps, qint64 atUs);
    void drag(qint64 byUs);
    void showProblem(const QString &problem);
    void askWhereToSave();
    void askWhatToOpen();

    DeviceSession &session;
    InputTrace history; // the last minute, from the ring
    RingFollower follower;
    std::optional<Recording> opened;
    QString openedPath;

    bool recording = false;
    Recording caught;
    RingFollower catcher;
    qint64 recordingFromUs = 0;

    qint64 span;
    qint64 viewEnd = 0;
    bool paused = false;
    std::optional<qint64> cursorUs;

    QComboBox *spanComboBox;
    QPushButton *pauseButton;
    QPushButton *recordButton;
    QPushButton *openButton;
    QPushButton *liveButton;
    QLabel *sourceLabel;
    QLabel *readingLabel;
    QLabel *figuresLabel;
    QLabel *linkLabel;
    TracePlot *plot;
    QTimer *textTimer;
    QElapsedTimer sinceRefresh;
    QElapsedTimer sinceRepaint;
};
