#pragma once

#include "eventlog.h"
#include "wirerecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

// The device's settings as quorvane-cli prints them.

struct ProfileListEntry
{
    int index;
    QString name;
    bool active;
    bool isDefault;
};
QString profileListText(const std::vector<ProfileListEntry> &profiles);
QJsonArray profileListJson(const std::vector<ProfileListEntry> &profiles);

QString profileText(int index, const ProfileRecord &record);
QJsonObject profileJson(int index, const ProfileRecord &record);

// `configured` false: the block's indexing mode says the motor is not set up.
QString hardwareText(const HardwareSettings &hardware, bool configured);
QJsonObject hardwareJson(const HardwareSettings &hardware, bool configured);

QString analogText(const AnalogSettings &analog);
QJsonArray analogJson(const AnalogSettings &analog);

QJsonArray eventLogJson(const EventRing &ring);
