#pragma once

#include <QString>

// What `--version` prints for `program` (quorvane-config, quorvane-cli): the
// tool's own version, and the firmware image shipped with it (`imageFile`,
// empty when none ships) with the version its VERSION file names
// (`versionFile`, empty when none was found), so a broken installation shows
// at once.
QString versionReport(const QString &program, const QString &versionFile, const QString &imageFile);
