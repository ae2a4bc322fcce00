#pragma once

#include "wirerecords.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The status of the wheel base as quorvane-cli prints it. `activeProfileName`
// is the active profile's name as read from the device; nullopt when it was
// not read (an active profile past the list has none to read).
QString statusReportText(const DeviceStatus &status,
                         const std::optional<QString> &activeProfileName);
QJsonObject statusReportJson(const DeviceStatus &status,
                             const std::optional<QString> &activeProfileName);
