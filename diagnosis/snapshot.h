#pragma once

#include "deviceids.h"
#include "eventlog.h"
#include "firmwareversion.h"
#include "linkhealth.h"
#include "wirerecords.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// Who is talking to whom: for the support report, not for the findings.
struct DeviceIdentity
{
    DeviceIds ids;
    QString manufacturer;
    QString product;
    QString serial;
    QString hidLibraryVersion;
};

// Everything the diagnosis looks at, taken at one moment.
struct DiagnosisSnapshot
{
    bool connected = true;      // false: the values are the last ones the device sent
    bool notAnswering = false;  // not connected: it opened, but did not answer
    bool statusReceived = true; // false: the device has sent nothing since the tool started
    DeviceStatus status;
    HardwareSettings hardware; // as the device last sent it
    AnalogSettings analog;
    std::vector<ProfileRecord> profiles;
    std::optional<EventRing> eventLog; // only when it was downloaded
    // What the window read of the joystick reports, when it has read them
    // for a while: the USB link's figures and the last seconds as a recording.
    std::optional<LinkHealth> link;
    QByteArray recentInputCsv;
    FirmwareVersion toolVersion;
    FirmwareVersion includedFirmware; // the image shipped beside the tool; 0.0.0 when unknown
    DeviceIdentity identity;
};
