#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Files designers exchange are GBK without a byte-order mark, CR LF line ends.
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

// Decodes a text file: a UTF-8 or UTF-16 byte-order mark selects that encoding, otherwise GBK.
QString decodeTextFile(const QByteArray &bytes);

// Files the program reads are small; a larger one is refused rather than read for minutes.
constexpr qint64 kMaxTextFileBytes = 4 * 1024 * 1024;
// A detailed data file grows with its line (about 200 bytes a segment): the limit its reader and
// its writer share, so that whatever is saved can be opened again.
constexpr qint64 kMaxDataFileBytes = 64 * 1024 * 1024;

// Reads the lines of a text file (any line end). False when the file cannot be read, is larger
// than maxBytes, or is no text (NUL bytes without a UTF-16 mark); problem says which, in Chinese.
bool readTextLines(const QString &path, QStringList &lines, QString *problem = nullptr,
                   qint64 maxBytes = kMaxTextFileBytes);

// Writes through a temporary file and a rename, so a failed write never leaves half a file.
// Throws CalcError with the platform's reason when the file cannot be written.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// GBK lines joined with CR LF, each line ended.
QByteArray joinGbkLines(const QStringList &lines);

// As joinGbkLines; but when a line holds a character GBK cannot represent ("Köln"), the whole
// text as UTF-8 after a byte-order mark, which every reader of these files honours, so nothing
// is lost or turned into "?".
QByteArray joinTextLines(const QStringList &lines);
