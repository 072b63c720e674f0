#pragma once
// The content of the pipe parameter editor: one material's sizes, prefix, roughness and pipe
// class as the user types them, loaded from and saved to the custom pipe file.
#include <QList>
#include <QString>
#include <QStringList>

class PipeCatalogue;

struct PipeSizeRow {
    QString nominal; // 管径
    QString inner;   // 计算内径(mm)
};

struct PipeMaterialDraft {
    QString name;      // section name: the material as the lists offer it
    QString prefix;    // 管径符号
    QString roughness; // 粗糙系数 n (Manning), as typed
    QString pipeClass; // 管道类别
    QList<PipeSizeRow> rows;
};

// "塑料管", "铸铁管", "钢管": the classes the velocity limits know.
QStringList pipeClasses();

// The material as the editor shows it: the custom section named exactly so when there is one,
// otherwise the catalogue row. A material found nowhere has no rows, empty texts and the first
// class. Throws CalcError on a database fault.
PipeMaterialDraft loadPipeMaterialDraft(const PipeCatalogue &pipes, const QString &name);

// Why these size lists cannot size a pipe, naming the row and the column; empty when they can:
// every cell a number above 0, both columns equally long, the sizes ascending, at least one row.
QString pipeSizeListProblem(const QStringList &nominals, const QStringList &inners);

// Why the draft cannot be saved; empty when it can.
QString pipeDraftProblem(const PipeMaterialDraft &draft);

// Checks the draft and writes it as its section of the custom pipe file (GBK, CR LF, through a
// temporary file), leaving every other section as it was. Throws CalcError with the reason, and
// then the file is unchanged.
void savePipeMaterialDraft(const QString &customPipeFile, const PipeMaterialDraft &draft);

// Items joined with "|"; an item holding a blank, a control character, a double quote or "|" is
// quoted, with its quotes doubled.
QString joinPipeList(const QStringList &items);
