/*
 * Carries out the profile commands add, copy, delete, rename, default, export, import and save on
 * the wheel base. Most of them first read every profile and the status into DeviceData, then act
 * through the profile management helpers. Where an action changes the list or the default, they
 * ask for a new status and compare the profile count and the active and default profile with what
 * the action should have left. A refused action exits as a usage error, a lost link goes through
 * deviceLost, and a device that reports other values exits as a device error. Results print as
 * JSON when asked for, otherwise as a line of text.
 */
#include "profilecommands.h"

#include "commandsupport.h"
#include "devicedata.h"
#include "devicelink.h"
#include "profilefields.h"
#include "profilefile.h"
#include "profilemanagement.h"
#include "profiletransfer.h"
#include "status.h"

#include <QFileInfo>
#include <QTextStream>

namespace {
QString nameOf(DeviceData &data, size_t index)
{
    // An index past the end of the list gives an empty name instead of reading outside it.
    return index < data.profileList.size() ? profileName(*data.profileList[index]) : QString();
}

// Reads every profile and checks the profile number of the first argument.
int profilesAndIndex(DeviceLink &link, DeviceData &data, const CliRequest &request,
                     QTextStream &err, uint16_t &index)
{
    // The profile number is checked before every profile is read; the first nonzero failure code
    // is returned.
    if (const int failed = statusAndProfileArgument(link, request, err, index))
        return failed;
    return readProfilesAndStatus(link, data, err);
}

int refused(QTextStream &err, const QString &why)
{
    // A refusal counts as a usage error for the exit code, not as a device error.
    err << "quorvane-cli: " << why << "\n";
    return CliUsageError;
}

// Asks the device how it is after an action and checks it took it.
int confirmState(DeviceLink &link, QTextStream &err, const QString &action, uint16_t count,
                 uint16_t active, uint16_t defaultIndex)
{
    // Callers pass the values they expect: adding to 5 profiles expects a count of 6 with profile
    // 5 active. Any difference in the three fields fails and prints the device's own figures.
    if (!askQuorvaneStatusNew(link))
        return deviceLost(link, err, QStringLiteral("confirming that it %1").arg(action));
    if (link.deviceStatus.profileCount != count || link.deviceStatus.activeProfile != active ||
        link.deviceStatus.defaultProfile != defaultIndex) {
        err << "quorvane-cli: the wheel base did not take it: it reports "
            << profilesText(link.deviceStatus.profileCount) << ", profile "
            << link.deviceStatus.activeProfile << " active, profile "
            << link.deviceStatus.defaultProfile << " default\n";
        return CliDeviceError;
    }
    return CliOk;
}

QJsonObject stateJson(DeviceLink &link)
{
    // These figures come from the last status, which confirmState has just refreshed in every
    // caller that prints them.
    return {{"activeProfile", link.deviceStatus.activeProfile},
            {"defaultProfile", link.deviceStatus.defaultProfile},
            {"profileCount", link.deviceStatus.profileCount}};
}

// Adding and copying end the same way: a new last profile, active.
int reportAdded(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                QTextStream &err, ProfileAction result, const QString &what)
{
    // Refused here means the list is full; the count shown is the list size held in DeviceData.
    if (result == ProfileAction::Refused)
        return refused(err, QStringLiteral("the wheel base holds %1 profiles, as many as it can")
                                .arg(data.profileList.size()));
    if (result == ProfileAction::DeviceLost)
        return deviceLost(link, err, what);
    // The list has grown by one, so the new profile is the last one: with 6 profiles now, it is
    // index 5.
    const auto index = uint16_t(data.profileList.size() - 1);
    // The expected default is read from the earlier status, because arguments are evaluated before
    // confirmState asks again, so a default that changed is caught.
    if (const int failed = confirmState(link, err, QStringLiteral("added a profile"),
                                        uint16_t(data.profileList.size()), index,
                                        link.deviceStatus.defaultProfile))
        return failed;
    if (request.json) {
        QJsonObject json = stateJson(link);
        json.insert("profile", index);
        json.insert("name", nameOf(data, index));
        printJson(out, json);
    } else {
        out << "Added profile " << index << " (" << nameOf(data, index) << "); it is active now.\n";
    }
    return CliOk;
}
} // namespace

int addCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
               QTextStream &err)
{
    // The name is the first argument; when it is missing, addNewProfile gets an empty string.
    if (const int failed = readProfilesAndStatus(link, data, err))
        return failed;
    return reportAdded(link, data, request, out, err,
                       addNewProfile(link, data, request.arguments.value(0)),
                       QStringLiteral("adding a profile"));
}

int copyCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                QTextStream &err)
{
    if (const int failed = readProfilesAndStatus(link, data, err))
        return failed;
    // Copying needs the active profile's record to be in the list that was just read.
    if (!data.activeProfileRecord(link.deviceStatus))
        return refused(err, QStringLiteral("the wheel base reports active profile %1, which it "
                                           "does not hold")
                                .arg(link.deviceStatus.activeProfile));
    return reportAdded(link, data, request, out, err, copyActiveProfile(link, data),
                       QStringLiteral("copying profile %1").arg(link.deviceStatus.activeProfile));
}

int deleteCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    uint16_t index = 0;
    if (const int failed = profilesAndIndex(link, data, request, err, index))
        return failed;
    if (index == 0)
        return refused(err, QStringLiteral("the safe profile 0 cannot be deleted"));
    // The name is taken before the delete, while the index still points at that profile.
    const QString name = nameOf(data, index);
    switch (deleteProfile(link, data, index)) {
    case ProfileAction::Refused:
        return refused(err, QStringLiteral("profile %1 cannot be deleted").arg(index));
    case ProfileAction::DeviceLost:
        return deviceLost(link, err, QStringLiteral("deleting profile %1").arg(index));
    case ProfileAction::Done:
        break;
    }
    // After a delete, the device must report the shorter list with profile 0 active, as the
    // message below says.
    if (const int failed =
            confirmState(link, err, QStringLiteral("deleted the profile"),
                         uint16_t(data.profileList.size()), 0, link.deviceStatus.defaultProfile))
        return failed;
    if (request.json) {
        QJsonObject json = stateJson(link);
        json.insert("deleted", index);
        json.insert("name", name);
        printJson(out, json);
    } else {
        out << "Deleted profile " << index << " (" << name
            << "); the safe profile 0 is active now.\n";
    }
    return CliOk;
}

int renameCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    uint16_t index = 0;
    if (const int failed = profilesAndIndex(link, data, request, err, index))
        return failed;
    if (index == 0)
        return refused(err, QStringLiteral("the safe profile 0 keeps its name"));
    const QString before = nameOf(data, index);
    const QString name = request.arguments.value(1);
    // No auto-apply here: the record goes out at once.
    if (renameProfile(data, index, name) && !setProfileData(link, index, *data.profileList[index]))
        return deviceLost(link, err, QStringLiteral("renaming profile %1").arg(index));
    // JSON gives both the new and the previous name even when they are equal; the text output says
    // "already" in that case.
    if (request.json)
        printJson(out, QJsonObject{{"profile", index}, {"name", name}, {"previousName", before}});
    else if (before == name)
        out << "Profile " << index << " is named " << name << " already.\n";
    else
        out << "Renamed profile " << index << " (" << before << ") to " << name << ".\n";
    return CliOk;
}

int defaultCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                   QTextStream &err)
{
    uint16_t index = 0;
    if (const int failed = profilesAndIndex(link, data, request, err, index))
        return failed;
    // Any result other than Done is reported as a lost device. The active profile is expected to
    // stay as it was.
    if (makeDefaultProfile(link, index) != ProfileAction::Done)
        return deviceLost(link, err, QStringLiteral("making profile %1 the default").arg(index));
    if (const int failed =
            confirmState(link, err, QStringLiteral("changed the default profile"),
                         uint16_t(data.profileList.size()), link.deviceStatus.activeProfile, index))
        return failed;
    if (request.json)
        printJson(out, QJsonObject{{"defaultProfile", index}, {"name", nameOf(data, index)}});
    else
        out << "Default profile: " << index << " (" << nameOf(data, index) << ")\n";
    return CliOk;
}

int exportCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    if (const int failed = readProfilesAndStatus(link, data, err))
        return failed;
    // The path is made absolute, so messages and JSON show the full location.
    const QString path = QFileInfo(request.arguments.value(0)).absoluteFilePath();
    const std::vector<ProfileRecord> profiles = profilesForFile(link, data);
    QString error;
    if (!writeProfileFile(path, profiles, error)) {
        err << "quorvane-cli: profiles not exported: " << error << "\n";
        return CliUsageError;
    }
    if (request.json)
        printJson(out, QJsonObject{{"exported", int(profiles.size())}, {"file", path}});
    else
        out << "Exported " << profilesText(int(profiles.size())) << " to " << path << "\n";
    return CliOk;
}

int importCommand(DeviceLink &link, DeviceData &data, const CliRequest &request, QTextStream &out,
                  QTextStream &err)
{
    const QString path = QFileInfo(request.arguments.value(0)).absoluteFilePath();
    // The file is read before the device, so a file with no profiles ends the command without any
    // device traffic.
    const ProfileFileContents file = readProfileFile(path);
    if (file.profiles.empty())
        return refused(err, QStringLiteral("%1 holds no profiles (File is empty.)").arg(path));
    if (const int failed = readProfilesAndStatus(link, data, err))
        return failed;

    // first is the index where the imported profiles start, which is the list size before the
    // import.
    const int first = int(data.profileList.size());
    if (first >= kMaxProfiles)
        return refused(
            err, QStringLiteral("the wheel base holds %1 profiles, as many as it can").arg(first));
    const ImportOutcome outcome = importProfiles(link, data, file.profiles);
    // outcome.added counts the profiles already imported, so the one that failed is added + 1:
    // after 2 of 5, the message says "profile 3 of 5".
    if (outcome.result == ProfileAction::DeviceLost)
        return deviceLost(link, err,
                          QStringLiteral("importing profile %1 of %2 from the file")
                              .arg(outcome.added + 1)
                              .arg(file.profiles.size()));
    if (outcome.result == ProfileAction::Refused)
        return refused(err, QStringLiteral("the wheel base's profiles could not all be read"));
    if (const int failed = confirmState(
            link, err, QStringLiteral("added the profiles"), uint16_t(data.profileList.size()),
            link.deviceStatus.activeProfile, link.deviceStatus.defaultProfile))
        return failed;

    // allImported is false when the device's list filled up or when the file held more profiles
    // than one import adds.
    const bool allImported = !outcome.listFull && !file.moreInFile;
    if (request.json) {
        QJsonObject json = stateJson(link);
        json.insert("imported", outcome.added);
        json.insert("firstProfile", first);
        json.insert("allImported", allImported);
        printJson(out, json);
    } else {
        // The range runs from first to first + added - 1: with first 4 and 3 added, it reads "as 4
        // to 6".
        out << "Imported " << profilesText(outcome.added) << " as " << first << " to "
            << first + outcome.added - 1 << ".\n";
    }
    // These notes go to standard error after the result and leave the exit code at CliOk.
    if (outcome.listFull)
        err << "quorvane-cli: the rest of the file did not fit: the wheel base holds at most "
            << kMaxProfiles << " profiles\n";
    else if (file.moreInFile)
        err << "quorvane-cli: the rest of the file was left out: one import adds at most "
            << kMaxProfilesPerImport << " profiles\n";
    return CliOk;
}

int saveCommand(DeviceLink &link, DeviceData &, const CliRequest &request, QTextStream &out,
                QTextStream &err)
{
    // save reads no profiles; it waits for the flash write, then asks for a new status to check
    // that the write took.
    if (saveToFlashAndWait(link) != ProfileAction::Done)
        return deviceLost(link, err, QStringLiteral("saving its settings to flash"));
    if (!askQuorvaneStatusNew(link))
        return deviceLost(link, err, QStringLiteral("confirming the save"));
    // Only a settingsUnsaved value of exactly 1 counts as unsaved.
    if (link.deviceStatus.settingsUnsaved == 1) {
        err << "quorvane-cli: the wheel base still reports unsaved settings after the save\n";
        return CliDeviceError;
    }
    if (request.json)
        printJson(out, QJsonObject{{"saved", true}});
    else
        out << "Settings saved to the wheel base's flash memory.\n";
    return CliOk;
}
