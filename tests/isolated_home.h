#pragma once
// Points the desktop's per-user folders (settings, data, cache) of this process and the tools it
// starts at a temporary home, so no test reads or writes the real user's files.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline const QTemporaryDir &isolateUserFolders()
{
    static const QTemporaryDir home;
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(var, QFile::encodeName(QDir(home.path()).filePath(QString::fromLatin1(var))));
    return home;
}
