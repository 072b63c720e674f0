#pragma once
#include "common/IniFile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class FormulaDatabase;

struct PipeMaterial {
    QString name;
    QStringList diameters, innerDiameters; // nominal sizes and calculation diameters, mm, as texts
    QString prefix;
    double roughness = 0; // Manning n
    QString pipeClass;    // "塑料管", "铸铁管" or "钢管"
};

// One section of the custom pipe file, values as written.
struct CustomPipeTexts {
    QString diameters, innerDiameters, prefix, roughness, pipeClass;
};

// The riser chosen for a flow: size text with its prefix, and capacity in L/s.
struct RiserRun {
    QString size;          // 立管管径, empty when no riser carries the flow
    double capacityLs = 0; // 立管排水能力
    double sizeKey = 0;    // mm, see roofSizeKey
};

// The size a roof system compares from run to run, mm: steel is listed as outer × wall ("108×4")
// beside nominal sizes, so steel compares inner diameters and every other class its nominal size.
double roofSizeKey(const QString &pipeClass, const QString &sizeText, const QString &innerText);

// Section names of the custom pipe file in file order; empty when the file is missing.
QStringList readCustomPipeNames(const QString &customPipeFile);
// The section named exactly `name` (the last one when the file repeats it).
bool findCustomPipeSection(const IniFile &ini, const QString &name, CustomPipeTexts &texts);
// Why a section of the custom pipe file cannot serve as a material (a ditch kind's name, sizes
// that are not positive numbers, size and inner lists of unequal length, a roughness that is no
// Manning n); empty when it can.
QString customPipeProblem(const QString &name, const CustomPipeTexts &texts);
// "|"-separated list as stored, an item the pipe editor quoted unquoted; an empty text is an
// empty list.
QStringList splitPipeList(const QString &text);
// A size or diameter text as a number; throws CalcError when it is not one.
double pipeSizeNumber(const QString &text);

// Pipe materials and riser capacities: the catalogue tables, overridden per material by the
// custom pipe files (the program folder's, then the user's). A file is parsed again only when it
// changed on disk since the last lookup, so an edit counts at once.
class PipeCatalogue {
public:
    // While a batch is open (a whole line of segments, a sweep, a set of curves), each material
    // and riser table is read once: the batch computes with one state of the file and the
    // catalogue instead of reading them thousands of times. Batches may nest.
    class LookupBatch {
    public:
        explicit LookupBatch(const PipeCatalogue &pipes);
        ~LookupBatch();
        LookupBatch(const LookupBatch &) = delete;
        LookupBatch &operator=(const LookupBatch &) = delete;

    private:
        const PipeCatalogue &m_pipes;
    };

    PipeCatalogue(const FormulaDatabase &db, QString customPipeFile);

    // Catalogue names in table order, then the names only the custom files know.
    QStringList materialNames() const;
    // Appends custom-only names (compared without letter case), walking the file backwards.
    void addCustomNames(QStringList &items) const;
    // "[name]：reason" of each section that is left out, or why a file cannot be read.
    QStringList customFileProblems() const;
    struct FileProblems {
        QString file;
        QStringList problems;
    };
    struct MaterialList {
        QStringList names;
        QList<FileProblems> customFileProblems; // only files with problems
    };
    // Both of the above from one reading of each custom file.
    MaterialList listMaterials() const;

    // The custom section of the file that ranks highest and can serve, then the catalogue row.
    // Throws CalcError on a database fault.
    PipeMaterial readMaterial(const QString &name) const;
    // The custom section even when its data are bad (for a tool that names what is wrong), else
    // the catalogue row.
    PipeMaterial readMaterialAsWritten(const QString &name) const;
    // The catalogue row only.
    PipeMaterial readDatabaseMaterial(const QString &name) const;

    // Smallest riser of the material's pipe class for the flow (L/s, compared at two decimals)
    // whose size key is at least minSizeKey. No riser: empty size text and capacity 0. Throws
    // CalcError on a database fault.
    RiserRun findRiser(const QString &material, double flowLs, double minSizeKey = 0) const;

    // The file a new material is saved into.
    const QString &customPipeFile() const { return m_customPipeFile; }
    void setCustomPipeFile(const QString &path) { setCustomPipeFiles({path}, path); }
    // readOrder: the custom files, a later one overriding an earlier one section by section;
    // saveFile: where a new material goes.
    void setCustomPipeFiles(const QStringList &readOrder, const QString &saveFile);
    const QStringList &customPipeFiles() const { return m_customPipeFiles; }
    // Where the material of this name is saved: a file ranking above customPipeFile() that holds
    // the section (so the saved values are the ones used), else customPipeFile().
    QString customPipeFileFor(const QString &name) const;
    // The section as written in the file that ranks highest; false when no custom file has it.
    bool findCustomSection(const QString &name, CustomPipeTexts &texts) const;

private:
    // The identity of a file's content on disk, as far as the file system tells it: a save
    // replaces the file (another inode), an editor's write moves its times.
    struct FileStamp {
        bool exists = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0, modified = 0, changed = 0; // ns
        bool operator==(const FileStamp &) const = default;
    };
    static FileStamp stampOf(const QString &path);
    struct RiserRow {
        double flow = 0;
        RiserRun run;
    };
    QStringList databaseNames() const;
    static PipeMaterial materialFromTexts(const QString &name, const CustomPipeTexts &texts);
    PipeMaterial lookUpMaterial(const QString &name) const;
    QList<RiserRow> riserRows(const QString &material) const;
    // The custom file as it is on disk now, parsed once per version of it.
    const IniFile &customFile(const QString &path) const;

    const FormulaDatabase &m_db;
    QString m_customPipeFile;
    QStringList m_customPipeFiles;
    mutable int m_openBatches = 0;
    mutable QHash<QString, PipeMaterial> m_batchMaterials;
    mutable QHash<QString, QList<RiserRow>> m_batchRisers;
    struct ParsedFile {
        FileStamp stamp;
        IniFile ini;
    };
    mutable QHash<QString, ParsedFile> m_customFiles;
};
