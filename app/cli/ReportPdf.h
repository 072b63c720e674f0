#pragma once
// `calc … --pdf OUT`: the report of the calculation just run as an A4 PDF.
#include <QString>

class Calculator;

// Writes the PDF; returns the exit code: 0 written, 3 when the file cannot be written.
int writeReportPdf(const Calculator &calculator, const QString &path);
