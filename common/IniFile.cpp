#include "common/IniFile.h"

#include "common/TextFiles.h"

#include <QFileInfo>

namespace {

bool isHeader(const QString &trimmed)
{
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

QString headerName(const QString &trimmed)
{
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const { return QFileInfo::exists(m_path); }

void IniFile::load()
{
    m_lines.clear();
    m_loadProblem.clear();
    if (exists() && !readTextLines(m_path, m_lines, &m_loadProblem))
        m_lines.clear();
    reindex();
}

// One pass over the lines: hash lookups keep reading a file of many sections or keys linear.
void IniFile::reindex()
{
    m_sections.clear();
    m_sectionIndex.clear();
    Section *current = nullptr;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString line = m_lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (isHeader(line)) {
            const QString name = headerName(line);
            const QString lower = name.toLower();
            auto it = m_sectionIndex.constFind(lower);
            if (it == m_sectionIndex.constEnd()) {
                it = m_sectionIndex.insert(lower, int(m_sections.size()));
                m_sections.append(Section{name, {}, {}, -1});
            }
            current = &m_sections[*it];
            current->headers << i;
            current->lastLine = i;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!current->keys.contains(key))
            current->keys.insert(key, i);
        current->lastLine = i;
    }
}

QString IniFile::valueOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    QString value = trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1).trimmed();
    // the profile service strips one pair of surrounding quotes
    if (value.size() >= 2 && ((value.startsWith('"') && value.endsWith('"'))
                              || (value.startsWith('\'') && value.endsWith('\''))))
        value = value.mid(1, value.size() - 2);
    return value;
}

void IniFile::save() const
{
    writeFileAtomically(m_path, joinGbkLines(m_lines));
}

QStringList IniFile::sections() const
{
    QStringList out;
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
    const int v = text.toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (const Section *s = find(section)) {
        const auto it = s->keys.constFind(key.toLower());
        if (it != s->keys.constEnd()) {
            const QString line = m_lines[*it];
            m_lines[*it] = line.left(line.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
            return;
        }
        if (s->lastLine + 1 == m_lines.size()) {
            // appending to the last section moves no other line: no need to index afresh
            Section &last = m_sections[m_sectionIndex.value(section.toLower())];
            m_lines << key + QLatin1Char('=') + value;
            last.lastLine = int(m_lines.size()) - 1;
            last.keys.insert(key.toLower(), last.lastLine);
            return;
        }
        m_lines.insert(s->lastLine + 1, key + QLatin1Char('=') + value);
    } else {
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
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
        for (int i = header + 1; i < m_lines.size() && !isHeader(m_lines[i].trimmed()); ++i)
            erase[i] = true;
    }
    QStringList kept;
    for (int i = 0; i < m_lines.size(); ++i)
        if (!erase[i])
            kept << m_lines[i];
    m_lines = kept;
    reindex();
}
