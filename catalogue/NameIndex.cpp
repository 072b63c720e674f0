/*
 * Keeps each name beside its initials, which are worked out once here. Every query is a linear
 * scan in list order, so results keep that order.
 */
#include "catalogue/NameIndex.h"

#include "catalogue/InitialLetters.h"

NameIndex::NameIndex(const QStringList &names)
{
    for (const QString &n : names)
        m_entries.append({initialLetters(n), n});
}

QStringList NameIndex::names() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.name;
    return out;
}

bool NameIndex::contains(const QString &name) const
{
    for (const Entry &e : m_entries)
        if (e.name == name)
            return true;
    return false;
}

QStringList NameIndex::namesMatching(const QString &typed) const
{
    // The typed text is trimmed, upper-cased and passed through initialLetters like the names, so
    // "hb" gives the key "HB". An empty key matches every name.
    const QString key = initialLetters(typed.trimmed().toUpper());
    QStringList out;
    for (const Entry &e : m_entries)
        if (e.initials.left(key.size()) == key)
            out << e.name;
    return out;
}

QStringList NameIndex::entries() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.initials + QLatin1Char('=') + e.name;
    return out;
}
