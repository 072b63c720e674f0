/*
 * Builds the report's optional heading from the four project fields, trimming each value. The
 * project name gets a line of its own. Designer, checker and date share a second line. A blank
 * field is dropped, and isEmpty is true only when all four are blank after trimming.
 */
#include "design/ProjectHeading.h"

#include <QStringList>

#include <utility>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

bool ProjectHeading::isEmpty() const
{
    return name.trimmed().isEmpty() && designer.trimmed().isEmpty() && checker.trimmed().isEmpty() &&
           date.trimmed().isEmpty();
}

QString ProjectHeading::reportLines() const
{
    QString lines;
    if (!name.trimmed().isEmpty())
        lines += QStringLiteral("工程名称：") + name.trimmed() + kCrLf;
    QStringList people;
    const std::pair<const char *, const QString *> fields[] = {
        {"设计：", &designer}, {"校对：", &checker}, {"日期：", &date}};
    // Fixed order: designer, checker, date. Filled items are joined by four spaces, and each line
    // ends in CRLF.
    for (const auto &[caption, value] : fields)
        if (!value->trimmed().isEmpty())
            people << QString::fromUtf8(caption) + value->trimmed();
    if (!people.isEmpty())
        lines += people.join(QStringLiteral("    ")) + kCrLf;
    return lines;
}
