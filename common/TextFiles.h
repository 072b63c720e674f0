#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Files designers exchange are GBK without a byte-order mark, CR LF line ends.
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

// Valid UTF-8 with at least one character beyond ASCII, and no byte-order mark: what Linux editors
// write. Chinese GBK text is next to never valid UTF-8 (most GBK lead bytes may only continue a
// UTF-8 character), so a strict check tells the two apart.
bool isUtf8WithoutMark(const QByteArray &bytes);

// The encodings a user file may come in; a file without a byte-order mark is UTF-8 when it reads
// as UTF-8 (isUtf8WithoutMark), otherwise GBK.
enum class TextEncoding { Gbk, Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom };

TextEncoding encodingOfTextFile(const QByteArray &bytes);
// The lines, each ended by CR LF, in the encoding with its byte-order mark.
QByteArray encodeTextLines(const QStringList &lines, TextEncoding encoding);
// True when every character of text survives the encoding (GBK cannot hold every character).
bool canEncode(const QString &text, TextEncoding encoding);

// Decodes a text file: a UTF-8 or UTF-16 byte-order mark selects that encoding, then UTF-8 without
// a mark (isUtf8WithoutMark), otherwise GBK.
QString decodeTextFile(const QByteArray &bytes);

// Files the program reads are small; a larger one is refused rather than read for minutes.
constexpr qint64 kMaxTextFileBytes = 4 * 1024 * 1024;
// A detailed data file grows with its line (about 200 bytes a segment): the limit its reader and
// its writer share, so that whatever is saved can be opened again.
constexpr qint64 kMaxDataFileBytes = 64 * 1024 * 1024;

// Reads the lines of a text file (any line end). False when the file cannot be read, is larger
// than maxBytes, or is no text (NUL bytes without a UTF-16 mark); problem says which, in Chinese.
// encoding, when given, receives the encoding the file was read in.
bool readTextLines(const QString &path, QStringList &lines, QString *problem = nullptr,
                   qint64 maxBytes = kMaxTextFileBytes, TextEncoding *encoding = nullptr);

// Writes through a temporary file and a rename, so a failed write never leaves half a file; through
// a symbolic link the file it leads to (outputPath). Returns the path written. Throws CalcError with
// the platform's reason when the file cannot be written.
QString writeFileAtomically(const QString &path, const QByteArray &bytes);

// GBK lines joined with CR LF, each line ended.
QByteArray joinGbkLines(const QStringList &lines);

// As joinGbkLines; but when a line holds a character GBK cannot represent ("Köln"), the whole
// text as UTF-8 after a byte-order mark, which every reader of these files honours, so nothing
// is lost or turned into "?".
QByteArray joinTextLines(const QStringList &lines);
