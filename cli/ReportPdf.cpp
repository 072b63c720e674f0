#include "cli/ReportPdf.h"
#include "cli/Console.h"

#include "presenter/CalculatorPresenter.h"
#include "print/ReportDocument.h"

#include <cstdio>

ExitCode writeReportPdf(const CalculatorPresenter &presenter, const QString &path)
{
    const ReportDocument document(reportHeaderOf(presenter), presenter.state().report);
    QString error;
    if (!document.writePdf(path, &error)) {
        printText(stderr, QStringLiteral("无法写入 %1：%2\n").arg(path, error));
        return ExitCode::NoResult;
    }
    return ExitCode::Ok;
}
