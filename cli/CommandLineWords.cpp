/*
 * Splits the line in one left-to-right scan that builds the current word and pushes it at a blank
 * or at the end, while a quote starts an inner loop that consumes characters up to the matching
 * quote.
 */
#include "cli/CommandLineWords.h"

QStringList splitCommandLine(const QString &line, QString &problem)
{
    problem.clear();
    QStringList words;
    QString word;
    bool inWord = false; // "" is a word, though empty
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            word += line[++i];
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype open = i;
            for (++i; i < line.size() && line[i] != c; ++i) {
                if (c == QLatin1Char('"') && line[i] == QLatin1Char('\\') && i + 1 < line.size() &&
                    (line[i + 1] == QLatin1Char('"') || line[i + 1] == QLatin1Char('\\')))
                    ++i;
                word += line[i];
            }
            // The inner loop ran past the end, and open + 1 gives the quote's position counted
            // from 1.
            if (i >= line.size()) {
                problem = QStringLiteral("第 %1 个字符起的引号 %2 没有结束").arg(open + 1).arg(c);
                return {};
            }
        } else {
            word += c;
        }
    }
    if (inWord)
        words << word;
    return words;
}
