// The virtual wheel base's flash file, and the tool reading a wheel base
// that came up from whatever the file held: its status, profiles, hardware
// and analog blocks pass through the device link's parsers as they stand.

#include "blocktransfer.h"
#include "devicedata.h"
#include "devicelink.h"
#include "flashfile.h"
#include "profilefields.h"
#include "profiletransfer.h"
#include "scratchfile.h"
#include "scriptedport.h"
#include "settingsreport.h"
#include "simhidport.h"
#include "status.h"
#include "statusreport.h"
#include "virtualwheelbase.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

namespace {
// The first byte's lowest bit asks for the file's checksum to be made right,
// so inputs get past it to the image and its use; the rest is the file.
QByteArray fileBytes(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] & 1) {
        QDataStream(&bytes, QIODevice::Append) << qChecksum(bytes.constData(), uint(bytes.size()));
    }
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    if (size < 1)
        return 0;
    const QByteArray bytes = fileBytes(data, size);
    const QString path = writeScratchFile(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                          size_t(bytes.size()));

    VirtualClock clock;
    VirtualWheelBase wheelBase(clock);
    wheelBase.setJoystickRateHz(0);
    wheelBase.keepFlashIn(path); // factory settings when the file is no image
    SimHidPort port(wheelBase, &clock);
    DeviceLink link(port, clock);
    DeviceData tool;

    link.connected = link.openDevice();
    if (askQuorvaneStatusNew(link)) {
        statusReportText(link.deviceStatus, std::nullopt);
        if (readAllProfiles(link, tool.profileList)) {
            for (size_t index = 0; index < tool.profileList.size(); ++index) {
                profileName(*tool.profileList[index]);
                profileText(int(index), *tool.profileList[index]);
            }
            tool.activeProfileRecord(link.deviceStatus);
        }
        const bool configured = getHardwareData(link, tool);
        hardwareText(tool.lastReceivedHardwareSettings, configured);
        if (getAnalogData(link, tool.analogSettings))
            analogText(tool.analogSettings);
    }
    return 0;
}
