#pragma once
#include <QString>
#include <QTemporaryDir>

// Creates an enciphered catalogue (the program's password) at dir/name from an SQL script.
QString MakeTestCatalogue(const QTemporaryDir &dir, const QString &sqlScript,
                          const QString &name = QStringLiteral("catalogue.db"));

// Writes the catalogue embedded in the program to dir and returns its path.
QString ExtractEmbeddedCatalogue(const QTemporaryDir &dir);

// The minimal schema the program reads, for building small fixtures.
QString CatalogueSchemaSql();
