#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A private-profile style INI file. Names compare without regard to letter case; the first
// occurrence of a key wins. Rewriting the file changes only the lines of the keys written: every
// other line comes back byte for byte, and the file keeps its encoding (GBK, UTF-8 with or without
// a byte-order mark, UTF-16). A new file is GBK with CR LF line ends. New sections and keys go to
// the end, in the order they are first written.
class IniFile {
public:
    explicit IniFile(QString path);

    bool exists() const;
    // Reads the file. A missing file leaves it empty; an unreadable or oversized one too, and
    // says why in loadProblem().
    void load();
    const QString &loadProblem() const { return m_loadProblem; }
    // Writes the whole file atomically; throws CalcError on failure.
    void save() const;

    // Section names in file order, each once.
    QStringList sections() const;
    // The name as the file spells it, or empty when there is no such section.
    QString sectionName(const QString &section) const;
    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Integer text; anything that is not an integer gives the default.
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void eraseSection(const QString &section);

    const QString &path() const { return m_path; }

private:
    enum class Encoding { Gbk, Utf8, Utf16 };
    // A line as the file holds it; a line the program writes is encoded in the file's encoding.
    struct StoredLine {
        QByteArray bytes;
        QByteArray end; // its line break as found, empty for a last line without one
    };
    struct Section {
        QString name;
        QList<int> headers;       // lines of its "[name]" headers (a name may repeat)
        QHash<QString, int> keys; // lower-case key -> line of its first occurrence
        int lastLine = -1;        // last key line, where a new key goes after
    };
    void reindex();
    const Section *find(const QString &section) const;
    static QString valueOf(const QString &line);
    bool readFile();
    void setLine(int index, const QString &text);
    void insertLine(int index, const QString &text);
    QByteArray encode(const QString &text) const;

    QString m_path;
    QString m_loadProblem;
    QStringList m_lines;        // decoded, for reading keys
    QList<StoredLine> m_stored; // the same lines as bytes, for writing back
    Encoding m_encoding = Encoding::Gbk;
    QByteArray m_byteOrderMark;
    QList<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // lower-case name -> index in m_sections
};
