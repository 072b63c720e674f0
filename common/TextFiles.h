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

// Reads the lines of a text file (any line end). False when the file cannot be read, is larger
// than kMaxTextFileBytes, or is no text (NUL bytes without a UTF-16 mark); problem says which.
bool readTextLines(const QString &path, QStringList &lines, QString *problem = nullptr);

// Writes through a temporary file and a rename, so a failed write never leaves half a file.
// Throws CalcError with the platform's reason when the file cannot be written.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// GBK lines joined with CR LF, each line ended.
QByteArray joinGbkLines(const QStringList &lines);
