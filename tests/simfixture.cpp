/*
 * Collects Qt log messages into the LogCapture constructed last. The constructor installs the
 * static handler and keeps the handler it replaced, and the destructor puts that one back.
 */
#include "simfixture.h"

LogCapture *LogCapture::active = nullptr;

LogCapture::LogCapture() : previous(qInstallMessageHandler(&LogCapture::handler))
{
    active = this;
}

LogCapture::~LogCapture()
{
    active = nullptr;
    qInstallMessageHandler(previous);
}

bool LogCapture::contains(const QString &text) const
{
    for (const QString &line : messages) {
        if (line.contains(text))
            return true;
    }
    return false;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (active)
        active->messages << message;
}
