#pragma once

#include "wirerecords.h"

#include <QJsonObject>
#include <QString>

// The status of the wheel base as quorvane-cli prints it.
QString statusReportText(const DeviceStatus &status);
QJsonObject statusReportJson(const DeviceStatus &status);
