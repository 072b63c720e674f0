#pragma once
// Putting an unpacked update in place. Files are moved (renamed) into the program folder, so the
// running program file can be replaced where the system allows it; what they replace is kept
// aside until every move has succeeded, and put back when one fails.
#include <QString>
#include <QStringList>

struct StagedUpdate {
    QString programFolder;   // absolute
    QString stagingFolder;   // the unpacked archive ("update" in the program folder)
    QStringList manifest;    // normalised paths to install from the staging folder
    QStringList removalList; // the installed version's own files, removed unless the manifest renews them
    QString programFile;     // the program file, made executable once in place
};

// Installs the manifest's files, then removes what the removal list names and the manifest does
// not; files below "res/" that the manifest does not list stay in the staging folder's "res"
// for the next start, everything else staged is removed. CalcError when a file cannot be put in
// place; the program folder is then as it was.
void installStagedUpdate(const StagedUpdate &update);

// The removal list built into this program: its own files as this build installs them.
QStringList builtInRemovalList();

// True when a file can be created (and is removed again) in folder.
bool isWritableFolder(const QString &folder);

// Starts program detached with folder as its working folder; false with the reason otherwise.
bool startProgram(const QString &program, const QString &folder, QString *problem = nullptr);
