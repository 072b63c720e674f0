/*
 * Lets the user pick a table file, reads its lines through readTextLines, and returns the path
 * along with either the text joined by newlines or the reason reading failed.
 */
#include "ui/TableFile.h"
#include "ui/FileFilters.h"

#include "common/TextFiles.h"

#include <QFileDialog>
#include <QStringList>

OpenedTable openTableFile(QWidget *parent, const QString &what)
{
    OpenedTable table;
    table.path = QFileDialog::getOpenFileName(parent, QStringLiteral("打开") + what, QString(),
                                              fileFilter(FileKind::IntensityTable));
    // A cancelled dialog returns an OpenedTable with all three strings empty, so callers check
    // path first.
    if (table.path.isEmpty())
        return table;
    QStringList lines;
    QString problem;
    if (readTextLines(table.path, lines, &problem))
        table.text = lines.join(QLatin1Char('\n'));
    else
        table.problem = QStringLiteral("无法读取%1 %2：%3").arg(what, table.path, problem);
    return table;
}
