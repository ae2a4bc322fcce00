// The profile file: read as the import reads it, every profile shown as
// quorvane-cli shows it, and imported into a virtual wheel base the way
// quorvane-cli's import does it.

#include "cli.h"
#include "devicesession.h"
#include "profilefields.h"
#include "profilefile.h"
#include "scratchfile.h"
#include "scriptedport.h"
#include "settingsreport.h"
#include "simhidport.h"
#include "virtualwheelbase.h"

#include <QTextStream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QString path = writeScratchFile(data, size);

    const ProfileFileContents file = readProfileFile(path);
    for (size_t index = 0; index < file.profiles.size(); ++index) {
        profileName(file.profiles[index]);
        profileText(int(index + 1), file.profiles[index]);
    }

    VirtualClock clock;
    VirtualWheelBase wheelBase(clock);
    wheelBase.setJoystickRateHz(0);
    SimHidPort port(wheelBase, &clock);
    DeviceSession session(port, clock);

    const auto request = parseCliArguments({QStringLiteral("import"), path});
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    runCliCommand(session, std::get<CliRequest>(request), outStream, errStream);
    return 0;
}
