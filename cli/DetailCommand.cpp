#include "cli/DetailCommand.h"

#include "presenter/CalculatorPresenter.h"
#include "presenter/DetailedLine.h"
#include "cli/PlaceNames.h"
#include "cli/StormCommand.h"
#include "presenter/SwmmModelFile.h"
#include "common/CalcError.h"
#include "common/TextFiles.h"
#include "print/SegmentSheetDocument.h"

#include <cstdio>
#include <utility>

namespace {

void print(const QString &s) { std::fputs(s.toUtf8().constData(), stdout); }
void printError(const QString &s)
{
    std::fflush(stdout); // after what was printed before it
    std::fputs((s + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

// A province or city selection's notes not printed yet, then its problem; true when there was none.
bool reported(const QString &problem, const QStringList &notes, qsizetype &printed)
{
    for (; printed < notes.size(); ++printed)
        printError(notes[printed]);
    if (!problem.isEmpty())
        printError(problem);
    return problem.isEmpty();
}

// Messages shown since `from`, one per line.
void printMessages(const QStringList &messages, qsizetype from)
{
    for (qsizetype i = from; i < messages.size(); ++i)
        printError(messages[i]);
}

} // namespace

ExitCode runDetailCommand(CalculatorPresenter &c, CalculatorView &view, const QStringList &messages,
                          const QStringList &positional, const QMap<QString, QString> &named)
{
    if (named.contains(QStringLiteral("city")) && !named.contains(QStringLiteral("province"))) {
        printError(QStringLiteral("给出 --city 时须同时给出 --province"));
        return ExitCode::Usage;
    }
    const bool swmm = named.contains(QStringLiteral("swmm"));
    StormShape storm{120, 1, 0.4};
    if (!readStormShape(named, QStringLiteral("storm-"), storm))
        return ExitCode::Usage;
    for (const char *option : {"storm-r", "storm-duration", "storm-step"})
        if (!swmm && named.contains(QString::fromLatin1(option))) {
            printError(QStringLiteral("--%1 只与 --swmm 一起使用").arg(QString::fromLatin1(option)));
            return ExitCode::Usage;
        }
    // the heading goes on the sheet's paper and workbook only
    const std::pair<const char *, QString ProjectHeading::*> headingOptions[] = {
        {"project", &ProjectHeading::name},
        {"designer", &ProjectHeading::designer},
        {"checker", &ProjectHeading::checker},
        {"date", &ProjectHeading::date},
    };
    ProjectHeading heading;
    const bool sheetWritten = named.contains(QStringLiteral("pdf")) || named.contains(QStringLiteral("xlsx"));
    for (const auto &[option, field] : headingOptions) {
        const QString name = QString::fromLatin1(option);
        if (named.contains(name) && !sheetWritten) {
            printError(QStringLiteral("--%1 只与 --pdf 或 --xlsx 一起使用").arg(name));
            return ExitCode::Usage;
        }
        heading.*field = named.value(name);
    }
    const qsizetype seen = messages.size();
    c.setMode(CalcMode::OutdoorDetailed);
    c.setProjectHeading(heading);
    DetailedLine line(c, &view);
    // the file's city, unless the command line names the one to compute with
    const bool cityGiven = named.contains(QStringLiteral("province"));
    if (!line.readData(positional[1], cityGiven ? FileCity::GivenElsewhere : FileCity::Required)) {
        printMessages(messages, seen);
        return ExitCode::NoResult;
    }
    if (named.contains(QStringLiteral("province"))) {
        QStringList notes;
        qsizetype printed = 0;
        if (!reported(selectProvince(c, named.value(QStringLiteral("province")), notes), notes, printed))
            return ExitCode::Usage;
        // a province without --city takes its first city, as the box does
        if (named.contains(QStringLiteral("city")) &&
            !reported(selectCity(c, named.value(QStringLiteral("city")), notes), notes, printed))
            return ExitCode::Usage;
    }
    c.resumeCalculations();
    if (named.contains(QStringLiteral("initial")))
        line.runInitial();
    else
        line.runRecalculation();

    // a sheet without nodes or profile prints as it always did
    print(line.sheetHeaders().join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (const QStringList &cells : line.sheetRows())
        print(cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    print(QStringLiteral("管(沟)总长度：%1 m\n").arg(line.totalLengthText()));
    print(QStringLiteral("区域总面积：%1 ha\n").arg(line.totalAreaText()));
    if (line.usesNetwork()) {
        print(networkHeading(line.networkOptions()) + QLatin1Char('\n'));
        for (const QString &note : line.profileNotes())
            print(note + QLatin1Char('\n'));
    }
    if (!line.lastStop().isEmpty()) {
        printMessages(messages, seen);
        return ExitCode::NoResult;
    }
    if (named.contains(QStringLiteral("save")) && !line.saveData(named.value(QStringLiteral("save")))) {
        printMessages(messages, seen);
        return ExitCode::NoResult;
    }
    if (named.contains(QStringLiteral("xlsx")) && !line.exportWorkbook(named.value(QStringLiteral("xlsx")))) {
        printMessages(messages, seen);
        return ExitCode::NoResult;
    }
    if (named.contains(QStringLiteral("pdf"))) {
        const QString path = named.value(QStringLiteral("pdf"));
        QString error;
        if (!SegmentSheetDocument(segmentSheetOf(line)).writePdf(path, &error)) {
            printError(QStringLiteral("无法写入 %1：%2").arg(path, error));
            return ExitCode::NoResult;
        }
    }
    if (swmm) {
        const SwmmFileOutcome model = swmmModelFile(line, c, c.pipeCatalogue(), storm);
        for (const QString &warning : model.warnings)
            printError(warning);
        if (!model.problem.isEmpty()) {
            printError(model.problem);
            return ExitCode::NoResult;
        }
        const QString path = named.value(QStringLiteral("swmm"));
        try {
            writeFileAtomically(path, model.file);
        } catch (const CalcError &e) {
            printError(QStringLiteral("无法写入 %1：%2").arg(path, e.message()));
            return ExitCode::NoResult;
        }
    }
    const QStringList checks = checkLines(line.checks());
    for (const QString &check : checks)
        printError(check);
    return checks.isEmpty() ? ExitCode::Ok : ExitCode::DesignChecksFailed;
}
