#pragma once
#include <QString>

// Where a file the user names is written, one rule for every output. The name is kept as given; a
// default suffix is added only to a name without one. A symbolic link is written through, as an
// editor saves: the file it leads to is replaced and the link stays a link.
struct OutputPath {
    QString named;            // the name given, with the added suffix
    QString path;             // the file written: `named`, or the file its links lead to
    bool suffixAdded = false; // `named` is the given name plus the default suffix
    QString problem;          // why nothing can be written there, in Chinese; empty when it can

    bool throughLink() const { return path != named; }
};

OutputPath outputPath(const QString &given, const QString &defaultSuffix = QString());

// "“a.txt”是符号链接，已写入它指向的“/b/c.txt”" for a file written through a link; empty otherwise.
QString linkNote(const OutputPath &output);

// For a name the program completed with a suffix: the file of that name is there already, and the
// user never named it.
bool replacesUnnamedFile(const OutputPath &output);
QString unnamedFileRefusal(const OutputPath &output);
