#pragma once
// 下垫面径流系数: each kind of surface with its coefficient for volumes (雨量径流系数 ψc) and for peak
// flows (流量径流系数 ψm), kept in a table file the user can edit, and a site's coefficients
// weighted by the area of each surface.
#include "common/TextFiles.h"

#include <QList>
#include <QString>
#include <QStringList>

struct SurfaceType {
    QString name;
    double volumeCoefficient = 0; // 雨量径流系数 ψc
    double flowCoefficient = 0;   // 流量径流系数 ψm
    QString source;               // where the values were read; empty: the program's own default
};

// What a surface without a source says it is.
QString programDefaultSourceText();

// The table the program starts with: the published reference values, and the surfaces it could
// not confirm from a source as its own defaults.
QList<SurfaceType> defaultSurfaceTypes();

// The table file, beside the user's custom formula file.
QString surfaceTableFileName();

// "名称|雨量径流系数|流量径流系数|出处", lines beginning with "//" are comments. A line that does not
// read is skipped and named in problems; the rest of the table stays usable.
class SurfaceTableFile {
public:
    // A missing file is the default table in GBK. A file that exists but cannot be read is a
    // CalcError: writing over it would lose the user's values.
    static SurfaceTableFile read(const QString &path);
    static SurfaceTableFile fromLines(const QStringList &lines, TextEncoding encoding = TextEncoding::Gbk);
    // The table with a heading comment, atomically, in the encoding it was read in (GBK for a new
    // file). CalcError when it cannot be written.
    void write(const QString &path) const;
    QStringList lines() const;

    QList<SurfaceType> surfaces;
    QStringList problems; // "第 3 行：…"
    TextEncoding encoding = TextEncoding::Gbk;
};

// Why a surface cannot stand in the table ("第 2 行（绿地）：雨量径流系数 1.2 不在 0～1 之间"), or
// empty. row counts from 1.
QString surfaceProblem(const SurfaceType &surface, int row);

// One surface of a site with its area.
struct SiteSurface {
    QString name;
    double volumeCoefficient = 0; // ψc
    double flowCoefficient = 0;   // ψm
    double area = 0;              // m²
    int row = 0;                  // the row a refusal names; 0: its position in the list, from 1
};

struct WeightedCoefficients {
    QString problem;              // a refused row, or no area at all; nothing is weighted then
    double area = 0;              // ΣF, m²
    double volumeProduct = 0;     // Σ F·ψc
    double flowProduct = 0;       // Σ F·ψm
    double volumeCoefficient = 0; // 综合雨量径流系数 ψc = Σ F·ψc / ΣF
    double flowCoefficient = 0;   // 综合流量径流系数 ψm = Σ F·ψm / ΣF
};

// Coefficients outside [0, 1] and negative areas are refused with the row named; rows without
// area take no part.
WeightedCoefficients weightCoefficients(const QList<SiteSurface> &site);

// Three decimals, as the report prints the weighted coefficients and the main window receives them.
QString coefficientText(double psi);
