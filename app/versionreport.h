#pragma once

#include <QString>

// What `quorvane-config --version` prints: the tool's own version, and the
// firmware image version from the VERSION file shipped with it (`versionFile`,
// empty when none was found), so a broken installation shows at once.
QString versionReport(const QString &versionFile);
