#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Names of a search box with their pinyin initials, in list order.
class NameIndex {
public:
    NameIndex() = default;
    explicit NameIndex(const QStringList &names);

    QStringList names() const;
    bool contains(const QString &name) const;
    // The names whose initials begin with the initials of typed text ("hb" gives 河北, 湖北).
    QStringList namesMatching(const QString &typed) const;
    // "BJ=北京" lines, as the index was once kept.
    QStringList entries() const;

private:
    struct Entry {
        QString initials;
        QString name;
    };
    QList<Entry> m_entries;
};
