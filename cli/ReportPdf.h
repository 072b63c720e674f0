#pragma once
// `calc … --pdf OUT`: the report of the calculation just run as an A4 PDF.
#include "cli/ExitCode.h"

#include <QString>

class CalculatorPresenter;

// Writes the PDF; NoResult when the file cannot be written.
ExitCode writeReportPdf(const CalculatorPresenter &presenter, const QString &path);
