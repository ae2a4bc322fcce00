// Export of the user profiles to a profile file, and adding the profiles of
// such a file to the device's.

#include "devicedata.h"
#include "mw.h"
#include "profilefile.h"
#include "profilemanagement.h"
#include "toolpaths.h"
#include "ui_mw.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

namespace {
// QTimer::start restarts a running timer, so each outcome shown gets the full 5 s from its own
// call.
constexpr int kIndicatorMs = 5000;
constexpr int kStatusPauseAfterImportMs = 5000;

const QString kBlue = QStringLiteral("QLabel {color: blue;}");
const QString kRed = QStringLiteral("QLabel {color: red;}");
const QString kOrange = QStringLiteral("QLabel { color: orange;}");

// The label shares its row with the buttons; a long name must not widen the window.
QString shortFileName(const QString &path)
{
    // A 40-character name shows as its first 31 characters and an ellipsis, 32 characters in all.
    // A name of 32 or fewer shows whole.
    constexpr int kLongest = 32;
    const QString name = QFileInfo(path).fileName();
    return name.size() <= kLongest ? name : name.left(kLongest - 1) + QChar(0x2026);
}
} // namespace

// The one place that decides where the profile file is: the file used last
// in this run, at first quorvaneprofiles.ini in the documents folder.
QString MW::chooseProfileFile(bool forSaving)
{
    // lastProfileFilePath is set by both export and import before they run. Even a failed attempt
    // makes the next dialog open at that file.
    const QString start = lastProfileFilePath.isEmpty()
                              ? documentsDir() + QStringLiteral("/quorvaneprofiles.ini")
                              : lastProfileFilePath;
    const QString filter = QStringLiteral("Profile files (*.ini);;All files (*)");
    return forSaving ? QFileDialog::getSaveFileName(this, QStringLiteral("Export profiles to file"),
                                                    start, filter)
                     : QFileDialog::getOpenFileName(this, QStringLiteral("Add profiles from file"),
                                                    start, filter);
}

void MW::showProfileFileOutcome(const QString &text, const QString &styleSheet,
                                const QString &details)
{
    ui->importexportstatuslabel->setText(text);
    ui->importexportstatuslabel->setStyleSheet(styleSheet);
    ui->importexportstatuslabel->setToolTip(details);
    // Each call replaces the label's text, colour and tooltip together. The detail, such as the
    // system's reason for a failed write, goes only in the tooltip.
    indicatorTimer->start(kIndicatorMs);
}

void MW::on_exportprofilespushButton_clicked()
{
    const QString path = chooseProfileFile(true);
    if (!path.isEmpty())
        exportProfilesTo(path);
}

void MW::on_importprofilespushButton_clicked()
{
    const QString path = chooseProfileFile(false);
    if (!path.isEmpty())
        importProfilesFrom(path);
}

void MW::exportProfilesTo(const QString &path)
{
    // This is recorded before the write, so the path is remembered even when writing fails.
    lastProfileFilePath = path;
    QString error;
    // profilesForFile leaves out profile 0 and any records not yet downloaded. An export during
    // the download writes only what is present.
    if (writeProfileFile(path, profilesForFile(link, data), error))
        showProfileFileOutcome(QStringLiteral("Profiles exported."), kBlue);
    else
        showProfileFileOutcome(
            QStringLiteral("Not exported: cannot write %1").arg(shortFileName(path)), kRed, error);
}

void MW::importProfilesFrom(const QString &path)
{
    lastProfileFilePath = path;
    // This stays stopped for the whole import and starts again only after a 5 s pause, on both the
    // empty-file path and the normal path.
    statusTimer->stop();
    const ProfileFileContents file = readProfileFile(path);
    // An empty result also covers a missing, unreadable, oversized or foreign file, or one without
    // a Profile1 name. All of these report "File is empty." with the full path in the tooltip.
    if (file.profiles.empty()) {
        showProfileFileOutcome(QStringLiteral("File is empty."), kRed,
                               QDir::toNativeSeparators(path));
        statusTimer->start(kStatusPauseAfterImportMs);
        return;
    }

    // About 12 ms a profile, most of it waits the device asks for; keep painting.
    const ImportOutcome outcome = importProfiles(link, data, file.profiles, [](int, int) {
        // The device is driven synchronously on this thread. Pumping events here lets the window
        // repaint between profiles, while user input events are left unprocessed until the import
        // ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // The order of checks sets which message wins. With room for 3 more profiles and a file
    // holding 600, the file gives 499 with moreInFile set. After 3 are added the list is full, so
    // the orange "no room" message shows, not the per-import limit.
    if (outcome.result == ProfileAction::DeviceLost)
        showProfileFileOutcome(QStringLiteral("Import stopped after %1: Quorvane lost.")
                                   .arg(profilesText(outcome.added)),
                               kRed);
    else if (outcome.result == ProfileAction::Refused)
        showProfileFileOutcome(QStringLiteral("Not imported: profiles still being read."), kRed);
    else if (outcome.listFull)
        showProfileFileOutcome(QStringLiteral("Added %1; no room for more (%2 at most).")
                                   .arg(profilesText(outcome.added))
                                   .arg(kMaxProfiles),
                               kOrange);
    else if (file.moreInFile)
        showProfileFileOutcome(QStringLiteral("Added %1; one import adds at most %2.")
                                   .arg(profilesText(outcome.added))
                                   .arg(kMaxProfilesPerImport),
                               kOrange);
    else
        showProfileFileOutcome(QStringLiteral("Profiles imported."), kBlue);

    // This runs on every outcome that reaches here, including an import cut short by a lost device
    // after some profiles were added.
    refreshAfterProfileChange();
    statusTimer->start(kStatusPauseAfterImportMs);
}
