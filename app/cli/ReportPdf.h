#pragma once
// `calc … --pdf OUT`: the report of the calculation just run as an A4 PDF.
#include "app/cli/ExitCode.h"

#include <QString>

class Calculator;

// Writes the PDF; NoResult when the file cannot be written.
ExitCode writeReportPdf(const Calculator &calculator, const QString &path);
