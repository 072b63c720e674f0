/*
 * Builds a report document from the presenter's header, report and warnings and writes it as a
 * PDF. A failed write is printed on stderr and returns NoResult; success prints the link note.
 */
#include "cli/ReportPdf.h"
#include "cli/Console.h"

#include "presenter/CalculatorPresenter.h"
#include "print/ReportDocument.h"

#include <cstdio>

ExitCode writeReportPdf(const CalculatorPresenter &presenter, const QString &path)
{
    const ReportDocument document(reportHeaderOf(presenter), presenter.state().report, presenter.state().warnings);
    QString error;
    if (!document.writePdf(path, &error)) {
        printText(stderr, cannotWrite(path, error) + QLatin1Char('\n'));
        return ExitCode::NoResult;
    }
    printLinkNote(path);
    return ExitCode::Ok;
}
