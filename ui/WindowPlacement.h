#pragma once
// Where the main window opens: its remembered place in options.ini, kept within reach on the
// screens there are now.
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

// The window's outer rectangle (title bar and borders included), unchanged when it fits its
// screen and its header (title bar and menu bar, headerHeight pixels) lies wholly on the screens;
// otherwise shrunk to fit and moved into the available area of the screen it covers most, or of
// the nearest screen when it covers none.
QRect placeOnScreens(const QRect &frame, int headerHeight, const QList<QRect> &availableAreas);

// The window's place as options.ini keeps it, in a section the Windows program does not read:
// the outer top-left corner and the size of the window without its frame.
struct StoredWindowGeometry {
    QPoint framePosition;
    QSize size;
};

// Nothing when the file cannot be read, the section or a key is missing, or a size is not positive.
std::optional<StoredWindowGeometry> readWindowGeometry(const QString &settingsFile);
// Rewrites only the window's section; every other line stays. Throws CalcError when the file
// cannot be written; leaves a file it could not read alone.
void writeWindowGeometry(const QString &settingsFile, const StoredWindowGeometry &geometry);

// A secondary window's size alone, in its own section (the window manager places it by its
// parent): nothing when none is kept or it is not positive; written like writeWindowGeometry.
std::optional<QSize> readWindowSize(const QString &settingsFile, const QString &section);
void writeWindowSize(const QString &settingsFile, const QString &section, const QSize &size);
