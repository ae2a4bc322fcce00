// A recording file opened in the Live view: read as the view reads it, then
// drawn into columns and read at the cursor the way the view does, and
// written back.

#include "inputtrace.h"
#include "recording.h"
#include "scriptedport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    Recording recording;
    QString problem;
    if (!readRecordingCsv(QByteArray(reinterpret_cast<const char *>(data), int(size)), recording,
                          problem))
        return 0;
    const InputTrace &trace = recording.trace;
    const qint64 first = trace.reports.front().timeUs;
    const qint64 last = trace.reports.back().timeUs;
    for (int width : {1, 7, 800}) {
        traceColumns(trace, first, last + 1, width);
        traceColumns(trace, last - 2000000, last + 1, width);
    }
    for (qint64 at : {first - 1, first, (first + last) / 2, last, last + 5000})
        readingAt(trace, at);
    Recording again;
    if (!readRecordingCsv(recordingCsv(recording), again, problem))
        __builtin_trap(); // what the tool writes it reads back
    return 0;
}
