/*
 * Runs the detailed-line command from the command line. It loads a line file into a DetailedLine
 * bound to the calculator in outdoor detailed mode and can then reselect province and city. After
 * resuming calculations it runs either the initial calculation or the recalculation. It prints the
 * segment grid as tab-separated rows, followed by total length and area. Saving and workbook
 * export happen only when the run left no stop. On each failure the messages collected since the
 * command began go to stderr; argument problems return 2 and failures return 3.
 */
#include "app/cli/DetailCommand.h"

#include "app/Calculator.h"
#include "app/DetailedLine.h"

#include <cstdio>

namespace {

void print(const QString &s) { std::fputs(s.toUtf8().constData(), stdout); }
void printError(const QString &s)
{
    // stdout and stderr are separate streams; flushing stdout first keeps the printed table ahead
    // of the error lines when both go to one terminal or file.
    std::fflush(stdout); // after what was printed before it
    std::fputs((s + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

bool selectByName(Calculator &c, bool province, const QString &name)
{
    // The flag chooses between the province box and the city box; the same flag picks the message
    // wording and the select call.
    const QStringList &items = province ? c.state().province.items : c.state().city.items;
    const int i = int(items.indexOf(name));
    if (i < 0) {
        printError(QStringLiteral("unknown %1: %2").arg(province ? QStringLiteral("province") : QStringLiteral("city"), name));
        return false;
    }
    province ? c.selectProvince(i) : c.selectCity(i);
    return true;
}

// Messages shown since `from`, one per line.
void printMessages(const QStringList &messages, qsizetype from)
{
    for (qsizetype i = from; i < messages.size(); ++i)
        printError(messages[i]);
}

} // namespace

int runDetailCommand(Calculator &c, CalculatorView &view, const QStringList &messages, const QStringList &positional,
                     const QMap<QString, QString> &named)
{
    // detail has no entry in the argument rules table, so its options are checked here.
    static const QStringList known = {"initial", "province", "city", "save", "xlsx", "program-folder"};
    for (auto it = named.begin(); it != named.end(); ++it)
        if (!known.contains(it.key())) {
            printError(QStringLiteral("unknown option: --%1").arg(it.key()));
            return 2;
        }
    // positional[0] is the word "detail" and positional[1] is the file.
    if (positional.size() != 2) {
        printError(QStringLiteral("usage: yusuan-cli detail FILE [--initial] [--province P --city C] [--save OUT] [--xlsx OUT]"));
        return 2;
    }
    if (named.contains(QStringLiteral("city")) && !named.contains(QStringLiteral("province"))) {
        printError(QStringLiteral("--city needs --province"));
        return 2;
    }
    // Marks where this command's messages begin in the shared list.
    const qsizetype seen = messages.size();
    c.setMode(CalcMode::OutdoorDetailed);
    DetailedLine line(c, &view);
    if (!line.readData(positional[1])) {
        printMessages(messages, seen);
        return 3;
    }
    // The selection comes after readData, so names given here are applied to the already loaded
    // line.
    if (named.contains(QStringLiteral("province"))) {
        if (!selectByName(c, true, named.value(QStringLiteral("province"))))
            return 2;
        // a province without --city takes its first city, as the box does
        if (named.contains(QStringLiteral("city")) && !selectByName(c, false, named.value(QStringLiteral("city"))))
            return 2;
    }
    // Calculations stay suspended until here, after the file and any selection are in place.
    c.resumeCalculations();
    if (named.contains(QStringLiteral("initial")))
        line.runInitial();
    else
        line.runRecalculation();

    const SegmentGrid &grid = line.grid();
    for (int r = 0; r < grid.rowCount(); ++r)
        print(grid.row(r).join(QLatin1Char('\t')) + QLatin1Char('\n'));
    print(QStringLiteral("管(沟)总长度：%1 m\n").arg(line.totalLengthText()));
    print(QStringLiteral("区域总面积：%1 ha\n").arg(line.totalAreaText()));
    // A non-empty lastStop means the run halted; the grid and totals are still printed above, but
    // nothing is saved and the exit code is 3.
    if (!line.lastStop().isEmpty()) {
        printMessages(messages, seen);
        return 3;
    }
    // Save and export are each optional, and the first one that fails ends the command with 3.
    if (named.contains(QStringLiteral("save")) && !line.saveData(named.value(QStringLiteral("save")))) {
        printMessages(messages, seen);
        return 3;
    }
    if (named.contains(QStringLiteral("xlsx")) && !line.exportWorkbook(named.value(QStringLiteral("xlsx")))) {
        printMessages(messages, seen);
        return 3;
    }
    return 0;
}
