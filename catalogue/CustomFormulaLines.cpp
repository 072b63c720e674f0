#include "catalogue/CustomFormulaLines.h"

#include "common/CalcError.h"

bool isCommentOrBlank(const QString &line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QStringLiteral("//"));
}

QStringList splitCustomFields(const QString &line)
{
    QStringList fields;
    QString field;
    int i = 0;
    const int n = line.size();
    while (i <= n) {
        field.clear();
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // text after the closing quote up to the next bar belongs to the field
            while (i < n && line[i] != QLatin1Char('|'))
                field += line[i++];
        } else {
            while (i < n && line[i] != QLatin1Char('|'))
                field += line[i++];
        }
        fields << field;
        if (i >= n)
            break;
        ++i; // the bar
        if (i == n) {
            fields << QString();
            break;
        }
    }
    return fields;
}

QStringList hiddenFormulaIds(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (isCommentOrBlank(line))
            continue;
        const QStringList f = splitCustomFields(line);
        if (f.value(0).trimmed() == QLatin1String("0"))
            return f.mid(1);
    }
    return {};
}

QList<QStringList> customFormulaRecords(const QStringList &lines, int minFields)
{
    QList<QStringList> records;
    for (const QString &line : lines) {
        if (isCommentOrBlank(line))
            continue;
        QStringList f = splitCustomFields(line);
        if (f[0].trimmed() == QLatin1String("0"))
            continue;
        if (f.size() < minFields)
            throw CalcError(QStringLiteral("List index out of bounds (%1)").arg(f.size()),
                             QStringLiteral("EStringListError"));
        records << f;
    }
    return records;
}
