#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

// Splits a line at `separator`. A field that begins with a double quote runs to its closing
// quote, so it may hold the separator; a doubled quote inside stands for one, and text after
// the closing quote up to the next separator still belongs to the field. An empty text is one
// empty field. `unclosedQuote`, when given, says whether a quoted field ran to the end of the
// line without its closing quote.
QStringList splitQuotedFields(const QString &line, QChar separator, bool *unclosedQuote = nullptr);
