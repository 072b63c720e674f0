#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A private-profile style INI file: sections and keys keep the order in which they were first
// written, names compare without regard to letter case, the file is GBK with CR LF line ends.
class IniFile {
public:
    explicit IniFile(QString path);

    bool exists() const;
    // Reads the file; a missing or unreadable file leaves it empty.
    void load();
    // Writes the whole file atomically; throws CalcError on failure.
    void save() const;

    QStringList sections() const;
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
    struct Section {
        QString name;
        QList<QPair<QString, QString>> keys;
    };
    const Section *find(const QString &section) const;
    Section &findOrAdd(const QString &section);

    QString m_path;
    QList<Section> m_sections;
};
