/*
 * Holds an INI file as two parallel lists: decoded lines for lookups, and each line's original
 * bytes with its own break for writing back, so save() returns untouched lines unchanged. load()
 * detects the encoding, and reindex() builds the section and key tables from the decoded lines.
 * Every write changes both lists at the same index through setLine or insertLine, then reindexes
 * unless the new key lands at the very end. The tables hold line indexes into both lists, so the
 * lists must always keep equal length and order.
 */
#include "common/IniFile.h"

#include "common/FileErrors.h"
#include "common/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <utility>

namespace {

// The UTF-8 byte-order mark; when found it is kept and written back ahead of the first line.
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// Lines with the break each ended with (CR LF, LF or a lone CR), for bytes or for text. In GBK
// and UTF-8 the bytes CR and LF are never part of a character, so bytes split safely.
template <class Text> QList<std::pair<Text, Text>> splitLines(const Text &text)
{
    QList<std::pair<Text, Text>> out;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        // CR followed by LF is one two-character break; a CR at the end or before anything else is
        // a break of its own. "a\r\nb\rc" gives ("a","\r\n"), ("b","\r"), ("c","").
        const qsizetype breakLength = text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
        out.emplaceBack(text.mid(start, i - start), text.mid(i, breakLength));
        // Skips the LF of a CR LF pair so that it does not end an empty line.
        i += breakLength - 1;
        start = i + 1;
    }
    // Text after the last break becomes a line with an empty break. "a\n" gives just one pair, so
    // no empty last line is invented.
    if (start < n)
        out.emplaceBack(text.mid(start), Text());
    return out;
}

bool isHeader(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

// "[ Main ]" gives "Main": the brackets are dropped, then the spaces inside them.
QString headerName(const QString &trimmed) { return trimmed.mid(1, trimmed.size() - 2).trimmed(); }

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const { return QFileInfo::exists(m_path); }

void IniFile::load()
{
    m_lines.clear();
    m_stored.clear();
    m_loadProblem.clear();
    m_encoding = Encoding::Gbk;
    m_byteOrderMark.clear();
    // A file that exists but fails to read is treated as empty; only loadProblem keeps the reason.
    if (exists() && !readFile()) {
        m_lines.clear();
        m_stored.clear();
    }
    // Always rebuilt, so tables from an earlier load never point past the cleared lists.
    reindex();
}

bool IniFile::readFile()
{
    auto fail = [this](const QString &why) {
        m_loadProblem = why;
        return false;
    };
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取（%1）").arg(fileErrorReason(f)));
    // Checked before readAll, so an oversized file is never read into memory.
    if (f.size() > kMaxTextFileBytes)
        return fail(QStringLiteral("文件过大（超过%1 MB），未读取").arg(kMaxTextFileBytes / (1024 * 1024)));
    const QByteArray bytes = f.readAll();
    // UTF-16 is recognised only by its mark. Its lines are split after decoding, because its CR
    // and LF are two bytes each.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        m_encoding = Encoding::Utf16;
        m_byteOrderMark = bytes.left(2);
        const QString text = QStringDecoder(m_byteOrderMark == "\xFF\xFE" ? QStringConverter::Utf16LE
                                                                          : QStringConverter::Utf16BE)(bytes.mid(2));
        for (const auto &[content, end] : splitLines(text)) {
            m_lines << content;
            // The stored bytes are encoded again from the decoded text, not cut from the file,
            // since a UTF-16 break cannot be cut from the bytes by the byte splitter.
            m_stored << StoredLine{encode(content), encode(end)};
        }
        return true;
    }
    // Zero bytes here (UTF-16 without a mark, for instance) are refused rather than misread as
    // GBK.
    if (bytes.contains('\0'))
        return fail(QStringLiteral("无法识别文件的编码（请存为GBK，或带BOM的UTF-8、UTF-16）"));
    QByteArray body = bytes;
    if (bytes.startsWith(kUtf8Mark)) {
        m_encoding = Encoding::Utf8;
        m_byteOrderMark = kUtf8Mark;
        body = bytes.mid(kUtf8Mark.size());
    } else if (isUtf8WithoutMark(bytes)) {
        // No mark is recorded in this case, so save() writes none back.
        m_encoding = Encoding::Utf8;
    }
    for (const auto &[content, end] : splitLines(body)) {
        m_lines << (m_encoding == Encoding::Utf8 ? QString::fromUtf8(content) : fromGbk(content));
        // The raw bytes are kept as read, so a line that is never written comes back byte for byte
        // in GBK or UTF-8.
        m_stored << StoredLine{content, end};
    }
    return true;
}

QByteArray IniFile::encode(const QString &text) const
{
    switch (m_encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf16:
        // The byte order follows the mark that was read, so an edited line matches the rest of the
        // file.
        return QStringEncoder(m_byteOrderMark == "\xFF\xFE" ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE)(text);
    case Encoding::Gbk:
        break;
    }
    // GBK is the encoding of a new or unreadable file, since load() resets m_encoding to it.
    return toGbk(text);
}

void IniFile::setLine(int index, const QString &text)
{
    m_lines[index] = text;
    StoredLine &stored = m_stored[index];
    stored.bytes = encode(text);
    // An edited line keeps its own break; only an unterminated last line gains CR LF, so after
    // such an edit the file ends with a break.
    if (stored.end.isEmpty())
        stored.end = encode(QStringLiteral("\r\n"));
}

void IniFile::insertLine(int index, const QString &text)
{
    m_lines.insert(index, text);
    // Inserted lines always end in CR LF in the file's encoding; in UTF-16LE that is four bytes.
    m_stored.insert(index, StoredLine{encode(text), encode(QStringLiteral("\r\n"))});
}

// One pass over the lines: hash lookups keep reading a file of many sections or keys linear.
void IniFile::reindex()
{
    m_sections.clear();
    m_sectionIndex.clear();
    Section *current = nullptr;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString line = m_lines[i].trimmed();
        // Blank lines and ';' comments are skipped and belong to no section.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (isHeader(line)) {
            const QString name = headerName(line);
            const QString lower = name.toLower();
            auto it = m_sectionIndex.constFind(lower);
            // A repeated header name joins the first Section, so two "[A]" blocks form one section
            // whose keys come from both.
            if (it == m_sectionIndex.constEnd()) {
                it = m_sectionIndex.insert(lower, int(m_sections.size()));
                // The section keeps the spelling of its first header; later headers differing in
                // case only add their line.
                m_sections.append(Section{name, {}, {}, -1});
            }
            current = &m_sections[*it];
            current->headers << i;
            // lastLine starts at the header, so a key written to an empty section goes right below
            // it.
            current->lastLine = i;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines before any header, and lines without '=', are ignored.
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        // Only the first occurrence is indexed, so reads and writes both reach the first of
        // duplicate keys.
        if (!current->keys.contains(key))
            current->keys.insert(key, i);
        current->lastLine = i;
    }
}

QString IniFile::valueOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    // Called only on indexed key lines, which contain '='. "  Name = 'abc' " gives abc.
    QString value = trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1).trimmed();
    // the profile service strips one pair of surrounding quotes
    if (value.size() >= 2 &&
        ((value.startsWith('"') && value.endsWith('"')) || (value.startsWith('\'') && value.endsWith('\''))))
        value = value.mid(1, value.size() - 2);
    return value;
}

void IniFile::save() const
{
    // The mark found on load goes first; it is empty for GBK and for UTF-8 read without one.
    QByteArray bytes = m_byteOrderMark;
    for (qsizetype i = 0; i < m_stored.size(); ++i) {
        const StoredLine &line = m_stored[i];
        bytes += line.bytes;
        // a last line without a break gets one only when a line now follows it
        bytes += line.end.isEmpty() && i + 1 < m_stored.size() ? encode(QStringLiteral("\r\n")) : line.end;
    }
    writeFileAtomically(m_path, bytes);
}

QStringList IniFile::sections() const
{
    QStringList out;
    // File order is the order in which each name first appeared as a header.
    for (const Section &s : m_sections)
        out << s.name;
    return out;
}

QString IniFile::sectionName(const QString &section) const
{
    const Section *s = find(section);
    return s ? s->name : QString();
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    const auto it = m_sectionIndex.constFind(section.toLower());
    // The pointer stays valid only until the next reindex() or change to m_sections.
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[*it];
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    if (const Section *s = find(section)) {
        const auto it = s->keys.constFind(key.toLower());
        if (it != s->keys.constEnd())
            return valueOf(m_lines[*it]);
    }
    return def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const QString text = readString(section, key, QString()).trimmed();
    bool ok = false;
    // Base 10 only: "12" reads as 12, while "0x10", "1.5" or an empty or missing value give the
    // default.
    const int v = text.toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any nonzero integer is true; a non-integer such as "yes" gives the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (const Section *s = find(section)) {
        const auto it = s->keys.constFind(key.toLower());
        if (it != s->keys.constEnd()) {
            const QString line = m_lines[*it];
            // Keeps the key's spelling and the file's break, and replaces everything after the
            // first '=': "Mode = 3" becomes "Mode=7".
            setLine(*it, line.left(line.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value);
            return;
        }
        if (s->lastLine + 1 == m_lines.size()) {
            // appending to the last section moves no other line: no need to index afresh
            Section &last = m_sections[m_sectionIndex.value(section.toLower())];
            insertLine(int(m_lines.size()), key + QLatin1Char('=') + value);
            last.lastLine = int(m_lines.size()) - 1;
            last.keys.insert(key.toLower(), last.lastLine);
            return;
        }
        // Inserting inside the file shifts every later line, so the indexes in the tables must be
        // rebuilt.
        insertLine(s->lastLine + 1, key + QLatin1Char('=') + value);
    } else {
        // A new section goes at the end of the file: its header first, then the key.
        insertLine(int(m_lines.size()), QLatin1Char('[') + section + QLatin1Char(']'));
        insertLine(int(m_lines.size()), key + QLatin1Char('=') + value);
    }
    reindex();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}

void IniFile::eraseSection(const QString &section)
{
    const Section *s = find(section);
    if (!s)
        return;
    // every header of the name, each with the lines up to the next header
    QList<bool> erase(m_lines.size(), false);
    for (int header : s->headers) {
        erase[header] = true;
        // Erases everything up to the next header (comments and blank lines included), or to the
        // end of the file after the last header.
        for (int i = header + 1; i < m_lines.size() && !isHeader(m_lines[i].trimmed()); ++i)
            erase[i] = true;
    }
    // Removing from the back keeps the indexes of lines still to be checked valid, and both lists
    // lose the same line.
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        if (erase[i]) {
            m_lines.removeAt(i);
            m_stored.removeAt(i);
        }
    }
    reindex();
}
