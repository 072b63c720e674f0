#pragma once
#include <QString>
#include <QStringList>

class TFormulaDatabase;

// The four ditch kinds that stand in for a pipe material in the outdoor modes; the last one
// marks that the kinds are present at the end of a material list.
QStringList DitchKinds();
bool IsDitch(const QString &name);
bool IsTrapezoidDitch(const QString &name);
bool IsRectangularDitch(const QString &name);
bool IsOpenDitch(const QString &name);
// remove: drops the four kinds from the end when they are there; otherwise appends them once.
void ToggleDitchKinds(QStringList &items, bool remove);

// x rounded half away from zero to `digits` decimals, as the user reads the number.
double RoundDigits(int digits, double x);
// Text with exactly `digits` decimals, rounded half away from zero.
QString FormatDigits(int digits, double x);

struct PipeMaterial {
    QString Name;
    QStringList Diameters, InnerDiameters; // nominal sizes and calculation diameters, mm, as texts
    QString Prefix;
    double Roughness = 0; // Manning n
    QString PipeType;     // "塑料管", "铸铁管" or "钢管"
};

// One section of the custom pipe file, values as written.
struct CustomPipeTexts {
    QString Diameters, InnerDiameters, Prefix, Roughness, PipeType;
};

// Section names of the custom pipe file in file order; empty when the file is missing.
QStringList ReadCustomPipeNames(const QString &customPipeFile);
// The section named exactly `name` (the last one when the file repeats it).
bool FindCustomPipeSection(const QString &customPipeFile, const QString &name, CustomPipeTexts &texts);
// "|"-separated list as stored; an empty text is an empty list.
QStringList SplitPipeList(const QString &text);
// A size or diameter text as a number; throws TCalcError when it is not one.
double PipeSizeNumber(const QString &text);

// Pipe materials and riser capacities: the catalogue tables, overridden per material by the
// user's custom pipe file, which is read afresh at every lookup so an edit counts at once.
class TPipeCatalogue {
public:
    TPipeCatalogue(const TFormulaDatabase &db, QString customPipeFile);

    // Catalogue names in table order, then the names only the custom file knows.
    QStringList LoadPipeMaterials() const;
    // Appends custom-only names (compared without letter case), walking the file backwards.
    void AddCustomPipeNames(QStringList &items) const;

    // Custom section first, then the catalogue row. Throws TCalcError on a database fault.
    PipeMaterial ReadPipeMaterial(const QString &name) const;
    // The catalogue row only.
    PipeMaterial ReadDatabaseMaterial(const QString &name) const;

    // Smallest riser of the material's pipe class for the flow (L/s, compared at two decimals).
    // No riser: empty size text and capacity 0. Throws TCalcError on a database fault.
    void FindRiser(const QString &material, double flowLs, QString &sizeText, double &capacity) const;

    const QString &customPipeFile() const { return m_customPipeFile; }

private:
    const TFormulaDatabase &m_db;
    QString m_customPipeFile;
};
