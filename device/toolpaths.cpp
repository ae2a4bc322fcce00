/*
 * Builds the folders the tool uses: per-user data and configuration folders under the platform's
 * standard locations, a documents folder for file dialogs, and the folders searched for files
 * shipped with the program.
 */
#include "toolpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString toolDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Orvelin Devices/quorvane-config");
}

QString toolConfigDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvelin Devices/quorvane-config");
}

QString documentsDir()
{
    // Without one a file dialog would start in the current folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder is used when the documents path is empty or is not an existing folder.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QStringList shippedDataDirs()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    // The folder beside the executable comes first, then share/quorvane-config one level up.
    // cleanPath folds the "..".
    return {programDir, QDir::cleanPath(programDir + QStringLiteral("/../share/quorvane-config"))};
}

QString findShippedFile(const QString &name)
{
    // The first match in that order wins. An empty string means the file is in neither folder.
    for (const QString &dir : shippedDataDirs()) {
        const QFileInfo file(dir + QLatin1Char('/') + name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QString();
}
