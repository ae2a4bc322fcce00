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
QString nameOf(size_t index)
{
    return index < profileList.size() ? profileName(*profileList[index]) : QString();
}

// Reads every profile and checks the profile number of the first argument.
int profilesAndIndex(const CliRequest &request, QTextStream &err, uint16_t &index)
{
    if (const int failed = statusAndProfileArgument(request, err, index))
        return failed;
    return readProfilesAndStatus(err);
}

int refused(QTextStream &err, const QString &why)
{
    err << "quorvane-cli: " << why << "\n";
    return CliUsageError;
}

// Asks the device how it is after an action and checks it took it.
int confirmState(QTextStream &err, const QString &action, uint16_t count, uint16_t active,
                 uint16_t defaultIndex)
{
    if (!askQuorvaneStatusNew())
        return deviceLost(err, QStringLiteral("confirming that it %1").arg(action));
    if (deviceStatus.profileCount != count || deviceStatus.activeProfile != active ||
        deviceStatus.defaultProfile != defaultIndex) {
        err << "quorvane-cli: the wheel base did not take it: it reports "
            << profilesText(deviceStatus.profileCount) << ", profile " << deviceStatus.activeProfile
            << " active, profile " << deviceStatus.defaultProfile << " default\n";
        return CliDeviceError;
    }
    return CliOk;
}

QJsonObject stateJson()
{
    return {{"activeProfile", deviceStatus.activeProfile},
            {"defaultProfile", deviceStatus.defaultProfile},
            {"profileCount", deviceStatus.profileCount}};
}

// Adding and copying end the same way: a new last profile, active.
int reportAdded(const CliRequest &request, QTextStream &out, QTextStream &err, ProfileAction result,
                const QString &what)
{
    if (result == ProfileAction::Refused)
        return refused(err, QStringLiteral("the wheel base holds %1 profiles, as many as it can")
                                .arg(profileList.size()));
    if (result == ProfileAction::DeviceLost)
        return deviceLost(err, what);
    const auto index = uint16_t(profileList.size() - 1);
    if (const int failed =
            confirmState(err, QStringLiteral("added a profile"), uint16_t(profileList.size()),
                         index, deviceStatus.defaultProfile))
        return failed;
    if (request.json) {
        QJsonObject json = stateJson();
        json.insert("profile", index);
        json.insert("name", nameOf(index));
        printJson(out, json);
    } else {
        out << "Added profile " << index << " (" << nameOf(index) << "); it is active now.\n";
    }
    return CliOk;
}
} // namespace

int addCommand(const CliRequest &request, QTextStream &out, QTextStream &err)
{
    if (const int failed = readProfilesAndStatus(err))
        return failed;
    return reportAdded(request, out, err, addNewProfile(request.arguments.value(0)),
                       QStringLiteral("adding a profile"));
}

int copyCommand(const CliRequest &request, QTextStream &out, QTextStream &err)
{
    if (const int failed = readProfilesAndStatus(err))
        return failed;
    if (!activeProfileRecord())
        return refused(err, QStringLiteral("the wheel base reports active profile %1, which it "
                                           "does not hold")
                                .arg(deviceStatus.activeProfile));
    return reportAdded(request, out, err, copyActiveProfile(),
                       QStringLiteral("copying profile %1").arg(deviceStatus.activeProfile));
}

int deleteCommand(const CliRequest &request, QTextStream &out, QTextStream &err)
{
    uint16_t index = 0;
    if (const int failed = profilesAndIndex(request, err, index))
        return failed;
    if (index == 0)
        return refused(err, QStringLiteral("the safe profile 0 cannot be deleted"));
    const QString name = nameOf(index);
    switch (deleteProfile(index)) {
    case ProfileAction::Refused:
        return refused(err, QStringLiteral("profile %1 cannot be deleted").arg(index));
    case ProfileAction::DeviceLost:
        return deviceLost(err, QStringLiteral("deleting profile %1").arg(index));
    case ProfileAction::Done:
        break;
    }
    if (const int failed =
            confirmState(err, QStringLiteral("deleted the profile"), uint16_t(profileList.size()),
                         0, deviceStatus.defaultProfile))
        return failed;
    if (request.json) {
        QJsonObject json = stateJson();
        json.insert("deleted", index);
        json.insert("name", name);
        printJson(out, json);
    } else {
        out << "Deleted profile " << index << " (" << name
            << "); the safe profile 0 is active now.\n";
    }
    return CliOk;
}

int renameCommand(const CliRequest &request, QTextStream &out, QTextStream &err)
{
    uint16_t index = 0;
    if (const int failed = profilesAndIndex(request, err, index))
        return failed;
    if (index == 0)
        return refused(err, QStringLiteral("the safe profile 0 keeps its name"));
    const QString before = nameOf(index);
    const QString name = request.arguments.value(1);
    // No auto-apply here: the record goes out at once.
    if (renameProfile(index, name) && !setProfileData(index, *profileList[index]))
        return deviceLost(err, QStringLiteral("renaming profile %1").arg(index));
    if (request.json)
        printJson(out, QJsonObject{{"profile", index}, {"name", name}, {"previousName", before}});
    else if (before == name)
        out << "Profile " << index << " is named " << name << " already.\n";
    else
        out << "Renamed profile " << index << " (" << before << ") to " << name << ".\n";
    return CliOk;
}

int defaultCommand(const CliRequest &request, QTextStream &out, QTextStream &err)
{
    uint16_t index = 0;
    if (const int failed = profilesAndIndex(request, err, index))
        return failed;
    if (makeDefaultProfile(index) != ProfileAction::Done)
        return deviceLost(err, QStringLiteral("making profile %1 the default").arg(index));
    if (const int failed =
            confirmState(err, QStringLiteral("changed the default profile"),
                         uint16_t(profileList.size()), deviceStatus.activeProfile, index))
        return failed;
    if (request.json)
        printJson(out, QJsonObject{{"defaultProfile", index}, {"name", nameOf(index)}});
    else
        out << "Default profile: " << index << " (" << nameOf(index) << ")\n";
    return CliOk;
}

int exportCommand(const CliRequest &request, QTextStream &out, QTextStream &err)
{
    if (const int failed = readProfilesAndStatus(err))
        return failed;
    const QString path = QFileInfo(request.arguments.value(0)).absoluteFilePath();
    const std::vector<ProfileRecord> profiles = profilesForFile();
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

int importCommand(const CliRequest &request, QTextStream &out, QTextStream &err)
{
    const QString path = QFileInfo(request.arguments.value(0)).absoluteFilePath();
    const ProfileFileContents file = readProfileFile(path);
    if (file.profiles.empty())
        return refused(err, QStringLiteral("%1 holds no profiles (File is empty.)").arg(path));
    if (const int failed = readProfilesAndStatus(err))
        return failed;

    const int first = int(profileList.size());
    if (first >= kMaxProfiles)
        return refused(
            err, QStringLiteral("the wheel base holds %1 profiles, as many as it can").arg(first));
    const ImportOutcome outcome = importProfiles(file.profiles);
    if (outcome.result == ProfileAction::DeviceLost)
        return deviceLost(err, QStringLiteral("importing profile %1 of %2 from the file")
                                   .arg(outcome.added + 1)
                                   .arg(file.profiles.size()));
    if (outcome.result == ProfileAction::Refused)
        return refused(err, QStringLiteral("the wheel base's profiles could not all be read"));
    if (const int failed =
            confirmState(err, QStringLiteral("added the profiles"), uint16_t(profileList.size()),
                         deviceStatus.activeProfile, deviceStatus.defaultProfile))
        return failed;

    const bool allImported = !outcome.listFull && !file.moreInFile;
    if (request.json) {
        QJsonObject json = stateJson();
        json.insert("imported", outcome.added);
        json.insert("firstProfile", first);
        json.insert("allImported", allImported);
        printJson(out, json);
    } else {
        out << "Imported " << profilesText(outcome.added) << " as " << first << " to "
            << first + outcome.added - 1 << ".\n";
    }
    if (outcome.listFull)
        err << "quorvane-cli: the rest of the file did not fit: the wheel base holds at most "
            << kMaxProfiles << " profiles\n";
    else if (file.moreInFile)
        err << "quorvane-cli: the rest of the file was left out: one import adds at most "
            << kMaxProfilesPerImport << " profiles\n";
    return CliOk;
}

int saveCommand(const CliRequest &request, QTextStream &out, QTextStream &err)
{
    if (saveToFlashAndWait() != ProfileAction::Done)
        return deviceLost(err, QStringLiteral("saving its settings to flash"));
    if (!askQuorvaneStatusNew())
        return deviceLost(err, QStringLiteral("confirming the save"));
    if (deviceStatus.settingsUnsaved == 1) {
        err << "quorvane-cli: the wheel base still reports unsaved settings after the save\n";
        return CliDeviceError;
    }
    if (request.json)
        printJson(out, QJsonObject{{"saved", true}});
    else
        out << "Settings saved to the wheel base's flash memory.\n";
    return CliOk;
}
