/*
 * Runs the profile bar: the profile list and name field, add, copy, delete, default, reorder, and
 * export and import of profile files. It reads the device status and profile list from the shared
 * DeviceSession and calls the profile functions on the link. Results go out as profilesChanged,
 * profileChosen or profilesReordered for the window to redraw. Dialogs and imports sit between
 * statusPassesHeld and statusPassesResumed. lastSelectedIndex stops a repeat selection of the
 * shown profile. indicatorTimer clears the file outcome label after five seconds, and while it
 * runs it keeps showActiveProfile from touching the default label.
 */
#include "profilebar.h"

#include "devicesession.h"
#include "profiledeleteconfirmdialog.h"
#include "profilefields.h"
#include "profilefile.h"
#include "profilemanagement.h"
#include "profilereorderdialog.h"
#include "quietwidgets.h"
#include "settingsmodel.h"
#include "status.h"
#include "toolpaths.h"
#include "ui_profilebar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimer>

namespace {
constexpr int kIndicatorMs = 5000;
constexpr int kStatusPauseAfterImportMs = 5000;

const QString kBlue = QStringLiteral("QLabel {color: blue;}");
const QString kRed = QStringLiteral("QLabel {color: red;}");
const QString kOrange = QStringLiteral("QLabel { color: orange;}");
const QString kGreen = QStringLiteral("QLabel { color: green;}");

// The label shares its row with the buttons; a long name must not widen the window.
QString shortFileName(const QString &path)
{
    // Example: a 40-character name keeps its first 31 characters plus an ellipsis, 32 in all.
    constexpr int kLongest = 32;
    const QString name = QFileInfo(path).fileName();
    return name.size() <= kLongest ? name : name.left(kLongest - 1) + QChar(0x2026);
}
} // namespace

ProfileBar::ProfileBar(DeviceSession &deviceSession, SettingsModel &model, QWidget *parent)
    : QWidget(parent), session(deviceSession), settingsModel(model), ui(new Ui::ProfileBar)
{
    ui->setupUi(this);
    indicatorTimer = new QTimer(this);
    indicatorTimer->setObjectName(QStringLiteral("indicatorTimer"));
    connect(indicatorTimer, &QTimer::timeout, this, &ProfileBar::clearFileOutcome);

    // The designed tooltip is kept here so showSafeProfileLock can put it back. The validator
    // limits typing to kProfileNamePattern.
    profileNameToolTip = ui->profilenamelineEdit->toolTip();
    ui->profilenamelineEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QLatin1String(kProfileNamePattern)), ui->profilenamelineEdit));
}

ProfileBar::~ProfileBar()
{
    delete ui;
}

void ProfileBar::showProfiles()
{
    const DeviceStatus &status = session.link.deviceStatus;
    QComboBox *choice = ui->selectprofilecomboBox;
    // Signals are blocked while the list is refilled, so clear and addItem select no profile on
    // the device.
    const QSignalBlocker blocker(choice);
    choice->clear();
    for (const auto &record : session.data.profileList)
        choice->addItem(profileName(*record));
    // The default profile is shown in bold only when its index lies inside the list.
    if (status.defaultProfile < choice->count()) {
        // Bold is weight 75 on Qt 5's scale and 700 on Qt 6's.
        QFont bold(QStringLiteral("FontFamily"), 8, QFont::Bold, false);
        choice->setItemData(status.defaultProfile, bold, Qt::FontRole);
    }
    choice->setCurrentIndex(status.activeProfile);
    // Choosing the profile shown here again, after an add or a switch made
    // elsewhere, must activate it.
    lastSelectedIndex = choice->currentIndex();
}

void ProfileBar::showActiveProfile(const ProfileRecord *active)
{
    const DeviceStatus &status = session.link.deviceStatus;
    // While a file outcome is shown, the default label is left alone.
    if (!indicatorTimer->isActive()) {
        const bool isDefault = status.activeProfile == status.defaultProfile;
        quiet::setText(ui->defaultProfileLabel,
                       isDefault ? QStringLiteral("This is the default profile.") : QString());
        quiet::setStyleSheet(ui->defaultProfileLabel, kGreen);
    }
    if (active)
        ui->profilenamelineEdit->setText(profileName(*active));
}

void ProfileBar::setNameEditable(bool editable)
{
    quiet::setEnabled(ui->profilenamelineEdit, editable);
}

void ProfileBar::showSafeProfileLock(bool safeProfile)
{
    quiet::setEnabled(ui->deleteprofilepushbutton, !safeProfile);
    const QString why = QStringLiteral("Profile 0 is the read-only safe profile: it cannot be %1.");
    const QString deleteTip = safeProfile ? why.arg(QLatin1String("deleted")) : QString();
    // Away from the safe profile, the name field gets its designed tooltip back. Tooltips are set
    // only when they change.
    const QString nameTip = safeProfile ? why.arg(QLatin1String("renamed")) : profileNameToolTip;
    if (ui->deleteprofilepushbutton->toolTip() != deleteTip)
        ui->deleteprofilepushbutton->setToolTip(deleteTip);
    if (ui->profilenamelineEdit->toolTip() != nameTip)
        ui->profilenamelineEdit->setToolTip(nameTip);
}

void ProfileBar::forgetDefault()
{
    quiet::setText(ui->defaultProfileLabel, QString());
}

void ProfileBar::on_addprofilepushbutton_clicked()
{
    // Refused means nothing was done. Any other result may have changed the list, so a redraw is
    // asked for.
    if (addNewProfile(session.link, session.data) != ProfileAction::Refused)
        emit profilesChanged();
}

void ProfileBar::on_copyprofilepushButton_clicked()
{
    if (copyActiveProfile(session.link, session.data) != ProfileAction::Refused)
        emit profilesChanged();
}

void ProfileBar::on_deleteprofilepushbutton_clicked()
{
    // The profile deleted is the one the user was asked about. While the
    // question is open the status loop and the game watcher hold off; a
    // switch made by another program shows in a fresh status (not asked for
    // while the device is busy with its flash, as the status loop does not).
    DeviceLink &link = session.link;
    const uint16_t asked = link.deviceStatus.activeProfile;
    emit statusPassesHeld();
    profiledeleteconfirmdialog confirm;
    if (const ProfileRecord *active = session.data.activeProfileRecord(link.deviceStatus))
        confirm.setProfile(asked, profileName(*active));
    if (confirm.exec() == QDialog::Accepted) {
        // The question may have been open for a while, so the active profile is checked again. A
        // fresh status is only asked for when the flash is not busy. If the profile has changed,
        // nothing is deleted and the list is redrawn.
        const bool stillActive = (link.flashBusy() || askQuorvaneStatusNew(link)) &&
                                 link.deviceStatus.activeProfile == asked;
        if (!stillActive)
            emit profilesChanged();
        else if (deleteProfile(link, session.data, asked) != ProfileAction::Refused)
            emit profileChosen();
    }
    // Resumed with 0 on every path, a cancel included.
    emit statusPassesResumed(0);
}

void ProfileBar::on_setdefaultprofilepushbutton_clicked()
{
    makeDefaultProfile(session.link, session.link.deviceStatus.activeProfile);
    emit profileChosen();
}

void ProfileBar::on_selectprofilecomboBox_currentIndexChanged(int index)
{
    chooseProfile(index);
}

void ProfileBar::chooseProfile(int index)
{
    // -1 arrives when the combo is emptied. Repeating the last index sends nothing.
    if (index < 0 || index == lastSelectedIndex)
        return;
    selectProfile(session.link, uint16_t(index));
    lastSelectedIndex = index;
    emit profileChosen();
}

void ProfileBar::on_profilenamelineEdit_editingFinished()
{
    const uint16_t active = session.link.deviceStatus.activeProfile;
    const auto &profiles = session.data.profileList;
    if (active == 0) {
        // The safe profile keeps its name.
        ui->profilenamelineEdit->setText(profiles.empty() ? QString() : profileName(*profiles[0]));
        return;
    }
    const QString name = ui->profilenamelineEdit->text();
    // A name that matches the combo's text ends here, so leaving the field unedited does not mark
    // the settings changed.
    if (name == ui->selectprofilecomboBox->currentText())
        return;
    if (!renameProfile(session.data, active, name))
        return;
    // The combo is refilled so it shows the new name.
    showProfiles();
    settingsModel.settingsChanged = true; // auto-apply sends the new name
}

void ProfileBar::on_reorderProfilesPushButton_clicked()
{
    auto *dialog = new profileReorderDialog(session, window());
    reorderDialog = dialog;
    // The dialog deletes itself when it closes, after exec returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    emit statusPassesHeld();
    if (dialog->exec() == QDialog::Accepted)
        emit profilesReordered();
    emit statusPassesResumed(0);
}

// The one place that decides where the profile file is: the file used last
// in this run, at first quorvaneprofiles.ini in the documents folder.
QString ProfileBar::chooseProfileFile(bool forSaving)
{
    const QString start = lastProfileFilePath.isEmpty()
                              ? documentsDir() + QStringLiteral("/quorvaneprofiles.ini")
                              : lastProfileFilePath;
    const QString filter = QStringLiteral("Profile files (*.ini);;All files (*)");
    // An empty return means the dialog was cancelled, and both callers check for it.
    return forSaving
               ? QFileDialog::getSaveFileName(window(), QStringLiteral("Export profiles to file"),
                                              start, filter)
               : QFileDialog::getOpenFileName(window(), QStringLiteral("Add profiles from file"),
                                              start, filter);
}

void ProfileBar::showFileOutcome(const QString &text, const QString &styleSheet,
                                 const QString &details)
{
    ui->importexportstatuslabel->setText(text);
    ui->importexportstatuslabel->setStyleSheet(styleSheet);
    ui->importexportstatuslabel->setToolTip(details);
    // Every outcome restarts the five-second timer, so a second outcome gets its full time.
    indicatorTimer->start(kIndicatorMs);
}

void ProfileBar::clearFileOutcome()
{
    indicatorTimer->stop();
    ui->importexportstatuslabel->clear();
    ui->importexportstatuslabel->setStyleSheet(kGreen);
}

void ProfileBar::on_exportprofilespushButton_clicked()
{
    const QString path = chooseProfileFile(true);
    if (!path.isEmpty())
        exportProfilesTo(path);
}

void ProfileBar::on_importprofilespushButton_clicked()
{
    const QString path = chooseProfileFile(false);
    if (!path.isEmpty())
        importProfilesFrom(path);
}

void ProfileBar::exportProfilesTo(const QString &path)
{
    // The path is remembered before writing, so a failed export offers the same file next time.
    lastProfileFilePath = path;
    QString error;
    if (writeProfileFile(path, profilesForFile(session.link, session.data), error))
        showFileOutcome(QStringLiteral("Profiles exported."), kBlue);
    else
        showFileOutcome(QStringLiteral("Not exported: cannot write %1").arg(shortFileName(path)),
                        kRed, error);
}

void ProfileBar::importProfilesFrom(const QString &path)
{
    lastProfileFilePath = path;
    emit statusPassesHeld();
    const ProfileFileContents file = readProfileFile(path);
    // A file from which no profiles were read gives the "empty" message, with the full path in the
    // tooltip.
    if (file.profiles.empty()) {
        showFileOutcome(QStringLiteral("File is empty."), kRed, QDir::toNativeSeparators(path));
        emit statusPassesResumed(kStatusPauseAfterImportMs);
        return;
    }

    // About 12 ms a profile, most of it waits the device asks for; keep painting.
    const ImportOutcome outcome =
        importProfiles(session.link, session.data, file.profiles, [](int, int) {
            // User input is excluded, so no button can start another device action in the middle
            // of the import.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    // The checks run in order: lost device, refusal, full list, file cut at the per-import limit,
    // then success. For example, a file with more than kMaxProfilesPerImport profiles and room
    // left gives the orange per-import message.
    if (outcome.result == ProfileAction::DeviceLost)
        showFileOutcome(QStringLiteral("Import stopped after %1: Quorvane lost.")
                            .arg(profilesText(outcome.added)),
                        kRed);
    else if (outcome.result == ProfileAction::Refused)
        showFileOutcome(QStringLiteral("Not imported: profiles still being read."), kRed);
    else if (outcome.listFull)
        showFileOutcome(QStringLiteral("Added %1; no room for more (%2 at most).")
                            .arg(profilesText(outcome.added))
                            .arg(kMaxProfiles),
                        kOrange);
    else if (file.moreInFile)
        showFileOutcome(QStringLiteral("Added %1; one import adds at most %2.")
                            .arg(profilesText(outcome.added))
                            .arg(kMaxProfilesPerImport),
                        kOrange);
    else
        showFileOutcome(QStringLiteral("Profiles imported."), kBlue);

    // Sent after any import that ran, partial ones included, since some profiles may have been
    // added.
    emit profilesChanged();
    // Status passes resume only after a five-second pause.
    emit statusPassesResumed(kStatusPauseAfterImportMs);
}
