#pragma once
// Where a user's own files live: settings where the desktop keeps preferences, custom formulas
// and pipes where it keeps application data, beside the program folder's shipped or portable ones.
#include <QString>

// An empty folder leaves that kind of file out.
struct UserFolders {
    QString settings;       // options.ini
    QString data;           // the user's 自定义暴雨强度公式.txt and 自定义管道.ini
    QString legacySettings; // where older versions kept options.ini, read while settings has none
};

// The platform's folders for this program ($XDG_CONFIG_HOME/yusuan and $XDG_DATA_HOME/yusuan on
// Linux). Sets the application's name, on which they depend; call it after the application object
// exists and before any other standard path is taken.
UserFolders standardUserFolders();
