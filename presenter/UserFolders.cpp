/*
 * Computes the per-user folders by switching the application's organization and name, on which
 * QStandardPaths builds its locations. The legacy location is taken under the first pair of names;
 * the second pair, an empty organization and "yusuan", stays set for the rest of the program.
 */
#include "presenter/UserFolders.h"

#include <QCoreApplication>
#include <QStandardPaths>

UserFolders standardUserFolders()
{
    UserFolders folders;
    // older versions kept options.ini in the application-data folder under these names
    QCoreApplication::setOrganizationName(QStringLiteral("zantero"));
    QCoreApplication::setApplicationName(QStringLiteral("Yusuan"));
    folders.legacySettings = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // With an empty organization the platform paths gain no organization level, giving the yusuan
    // folders the header describes.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("yusuan"));
    folders.settings = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    folders.data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folders;
}
