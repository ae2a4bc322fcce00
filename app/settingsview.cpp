// Filling the setting controls from the tool's copy of the device settings.
// Every control is set with its signals blocked: only a person's edit may
// count as a change.

#include "actionscolumn.h"
#include "devicedata.h"
#include "devicelink.h"
#include "hardwarepanel.h"
#include "mw.h"
#include "profileeditor.h"
#include "profilefields.h"
#include "quietwidgets.h"
#include "ui_mw.h"

#include <QSignalBlocker>
#include <QTimer>

void MW::updateAllConfigValues(bool force_all_values)
{
    hardwarePanel->showSettings(data.hardwareSettings);

    // Profile 0 is the read-only safe profile; no record, nothing to edit.
    const ProfileRecord *active = data.activeProfileRecord(link.deviceStatus);
    const bool editable = link.deviceStatus.activeProfile != 0 && active;
    showSafeProfileLock(link.deviceStatus.activeProfile == 0);
    if (!force_all_values) {
        setProfileControlsEnabled(editable);
        return;
    }

    if (!indicatorTimer->isActive()) {
        const bool isDefault = link.deviceStatus.activeProfile == link.deviceStatus.defaultProfile;
        quiet::setText(ui->defaultProfileLabel,
                       isDefault ? QStringLiteral("This is the default profile.") : QString());
        quiet::setStyleSheet(ui->defaultProfileLabel, QStringLiteral("QLabel { color: green;}"));
    }
    actionsColumn->showVerbosity(link.deviceStatus.eventLogVerbosity);
    profileEditor->showProfile(link.deviceStatus.activeProfile, active);
    if (active)
        ui->profilenamelineEdit->setText(profileName(*active));

    // After the filter codes: Q and attenuation follow the centre frequency.
    setProfileControlsEnabled(editable);
    refillProfileChoice();
    profileEditor->showStrengthFigures();
}

void MW::refillProfileChoice()
{
    const QSignalBlocker blocker(ui->selectprofilecomboBox);
    ui->selectprofilecomboBox->clear();
    for (const auto &record : data.profileList)
        ui->selectprofilecomboBox->addItem(profileName(*record));
    if (link.deviceStatus.defaultProfile < ui->selectprofilecomboBox->count()) {
        // Bold is weight 75 on Qt 5's scale and 700 on Qt 6's.
        QFont bold(QStringLiteral("FontFamily"), 8, QFont::Bold, false);
        ui->selectprofilecomboBox->setItemData(link.deviceStatus.defaultProfile, bold,
                                               Qt::FontRole);
    }
    ui->selectprofilecomboBox->setCurrentIndex(link.deviceStatus.activeProfile);
    // Choosing the profile shown here again, after an add or a switch made
    // elsewhere, must activate it.
    lastSelectedIndex = ui->selectprofilecomboBox->currentIndex();
}

// The safe profile can be neither deleted nor renamed: the controls say so
// rather than ask and then do nothing.
void MW::showSafeProfileLock(bool safeProfile)
{
    quiet::setEnabled(ui->deleteprofilepushbutton, !safeProfile);
    const QString why = QStringLiteral("Profile 0 is the read-only safe profile: it cannot be %1.");
    const QString deleteTip = safeProfile ? why.arg(QLatin1String("deleted")) : QString();
    const QString nameTip = safeProfile ? why.arg(QLatin1String("renamed")) : profileNameToolTip;
    if (ui->deleteprofilepushbutton->toolTip() != deleteTip)
        ui->deleteprofilepushbutton->setToolTip(deleteTip);
    if (ui->profilenamelineEdit->toolTip() != nameTip)
        ui->profilenamelineEdit->setToolTip(nameTip);
}

void MW::setProfileControlsEnabled(bool enabled)
{
    quiet::setEnabled(ui->profilenamelineEdit, enabled);
    profileEditor->setControlsEnabled(enabled);
}
