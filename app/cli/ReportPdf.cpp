/*
 * Builds a ReportDocument from the calculator's header fields and report text and writes it as a
 * PDF, printing the reason to stderr and returning NoResult when writing fails.
 */
#include "app/cli/ReportPdf.h"

#include "app/Calculator.h"
#include "app/print/ReportDocument.h"

#include <cstdio>

ExitCode writeReportPdf(const Calculator &calculator, const QString &path)
{
    const ReportDocument document(reportHeaderOf(calculator), calculator.state().report);
    QString error;
    if (!document.writePdf(path, &error)) {
        std::fputs((QStringLiteral("无法写入 %1：%2\n").arg(path, error)).toUtf8().constData(), stderr);
        return ExitCode::NoResult;
    }
    return ExitCode::Ok;
}
