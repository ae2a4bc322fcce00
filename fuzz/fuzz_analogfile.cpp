// The analog settings file: read as the import reads it, sent to a virtual
// wheel base the way quorvane-cli's import sends it, and the axes that wheel
// base then reports through the calibration the file set.

#include "analogcalibration.h"
#include "analogfile.h"
#include "cli.h"
#include "devicesession.h"
#include "scratchfile.h"
#include "scriptedport.h"
#include "simhidport.h"
#include "virtualwheelbase.h"

#include <QTextStream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QString path = writeScratchFile(data, size);

    AnalogSettings loaded;
    if (readAnalogSettingsFile(path, loaded)) {
        for (const AnalogAxisEntry &entry : loaded.axes) {
            for (uint16_t raw : {uint16_t(0), uint16_t(32767), uint16_t(65535), entry.min,
                                 entry.max, uint16_t(entry.min - 1), uint16_t(entry.max + 1)})
                calibratedAxisValue(raw, entry);
        }
    }

    VirtualClock clock;
    VirtualWheelBase wheelBase(clock);
    for (size_t pin = 0; pin < wheelBase.inputs.pins.size() && 2 * pin + 1 < size; ++pin)
        wheelBase.inputs.pins[pin] = uint16_t(data[2 * pin] | data[2 * pin + 1] << 8);
    SimHidPort port(wheelBase, &clock);
    DeviceSession session(port, clock);

    const auto request =
        parseCliArguments({QStringLiteral("analog"), QStringLiteral("import"), path});
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    runCliCommand(session, std::get<CliRequest>(request), outStream, errStream);
    if (session.link.openDevice()) {
        clock.advance(5);
        session.link.readWheelInput();
    }
    return 0;
}
