#include "cli/ReportPdf.h"

#include "presenter/CalculatorPresenter.h"
#include "print/ReportDocument.h"

#include <cstdio>

ExitCode writeReportPdf(const CalculatorPresenter &presenter, const QString &path)
{
    const ReportDocument document(reportHeaderOf(presenter), presenter.state().report, presenter.state().warnings);
    QString error;
    if (!document.writePdf(path, &error)) {
        std::fputs((QStringLiteral("无法写入 %1：%2\n").arg(path, error)).toUtf8().constData(), stderr);
        return ExitCode::NoResult;
    }
    return ExitCode::Ok;
}
