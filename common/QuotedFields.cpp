/*
 * Scans the line once, field by field: each field takes an optional quoted part, then plain text
 * up to the separator. The unclosed flag is set when a quote opens and cleared when it closes. An
 * unclosed quote swallows the rest of the line, so only the last field can leave it set.
 */
#include "common/QuotedFields.h"

QStringList splitQuotedFields(const QString &line, QChar separator, bool *unclosedQuote)
{
    const QChar quote = QLatin1Char('"');
    QStringList fields;
    QString field;
    bool unclosed = false;
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (;;) {
        field.clear();
        if (i < n && line[i] == quote) {
            ++i;
            unclosed = true; // until its closing quote; without one it takes the rest of the line
            while (i < n) {
                if (line[i] == quote) {
                    // A doubled quote inside the quotes yields one quote: "a""b" gives a"b.
                    if (i + 1 < n && line[i + 1] == quote) {
                        field += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    unclosed = false;
                    break;
                }
                field += line[i++];
            }
        }
        // After a closing quote, text up to the separator is appended unquoted: "a"b,c gives ab
        // and c.
        while (i < n && line[i] != separator)
            field += line[i++];
        fields << field;
        // A trailing separator yields a trailing empty field ("a," gives "a" and ""), because the
        // loop runs once more after consuming it.
        if (i >= n)
            break;
        ++i; // the separator
    }
    if (unclosedQuote)
        *unclosedQuote = unclosed;
    return fields;
}
