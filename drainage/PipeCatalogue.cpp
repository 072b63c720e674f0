/*
 * Looks up pipe materials and riser capacities, layering the custom pipe INI files over the
 * formula database's pipe table. A material read walks the custom files from the last in read
 * order to the first and takes the first section that passes customPipeProblem, else the database
 * row. Each custom file is parsed through customFile, which keeps one parsed copy per path and
 * parses it again when its stat stamp changes. While a LookupBatch is open, readMaterial and
 * riserRows also remember their results per name, and the last batch to close drops them.
 */
#include "drainage/PipeCatalogue.h"

#include "common/CalcError.h"
#include "common/IniFile.h"
#include "common/NumberText.h"
#include "common/QuotedFields.h"
#include "catalogue/FormulaDatabase.h"
#include "drainage/DitchKinds.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <sys/stat.h>
#include <cmath>

namespace {

// Requires a successful parse and a finite value above zero; NaN fails the comparison and infinity
// fails the isfinite test.
bool isPositiveNumber(const QString &text)
{
    double v = 0;
    return parseNumber(text, v) && v > 0 && std::isfinite(v);
}

// A query with no rows gives a material carrying only its name: empty size lists, empty prefix and
// class, and roughness 0. Only row 0 is read.
PipeMaterial materialFromRow(const QString &name, const QueryResult &r)
{
    PipeMaterial m;
    m.name = name;
    if (r.isEmpty())
        return m;
    m.diameters = splitPipeList(r.text(0, QStringLiteral("Diamter")));
    m.innerDiameters = splitPipeList(r.text(0, QStringLiteral("InnerDiamter")));
    m.prefix = r.text(0, QStringLiteral("Prefix"));
    // CrudeRadio may come back as text or as a number; unparsable text and a null value both leave
    // roughness 0.
    const QVariant n = r.value(0, QStringLiteral("CrudeRadio"));
    double roughness = 0;
    if (n.typeId() == QMetaType::QString)
        parseNumber(n.toString(), roughness);
    else if (!n.isNull())
        roughness = n.toDouble();
    m.roughness = roughness;
    m.pipeClass = r.text(0, QStringLiteral("PipeType"));
    return m;
}

} // namespace

// Reads the file directly rather than through the PipeCatalogue cache, and lists every section
// without checking it.
QStringList readCustomPipeNames(const QString &customPipeFile)
{
    IniFile ini(customPipeFile);
    if (!ini.exists())
        return {};
    ini.load();
    return ini.sections();
}

// Fills texts only on a match; a key the section lacks reads as an empty text, which
// customPipeProblem then reports.
bool findCustomPipeSection(const IniFile &ini, const QString &name, CustomPipeTexts &texts)
{
    // names are matched exactly, though the file's sections compare without letter case
    if (ini.sectionName(name) != name)
        return false;
    texts.diameters = ini.readString(name, QStringLiteral("Diamter"), QString());
    texts.innerDiameters = ini.readString(name, QStringLiteral("InnerDiamter"), QString());
    texts.prefix = ini.readString(name, QStringLiteral("Prefix"), QString());
    texts.roughness = ini.readString(name, QStringLiteral("CrudeRadio"), QString());
    texts.pipeClass = ini.readString(name, QStringLiteral("PipeType"), QString());
    return true;
}

// Checks run in a fixed order and only the first problem is returned. Inner diameters must be
// positive numbers too, and an empty inner list beside a non-empty size list fails on the count:
// sizes 100|150 with inner 98 gives 管径有2个，内径有1个. The roughness must lie strictly between 0 and 1,
// and the negated comparison also rejects NaN.
QString customPipeProblem(const QString &name, const CustomPipeTexts &t)
{
    if (isDitch(name))
        return QStringLiteral("名称与沟渠类型相同");
    const QStringList sizes = splitPipeList(t.diameters), inner = splitPipeList(t.innerDiameters);
    if (sizes.isEmpty())
        return QStringLiteral("没有管径");
    for (const QStringList *list : {&sizes, &inner})
        for (const QString &v : *list)
            if (!isPositiveNumber(v))
                return QStringLiteral("管径“%1”不是正数").arg(v);
    if (inner.size() != sizes.size())
        return QStringLiteral("管径有%1个，内径有%2个").arg(sizes.size()).arg(inner.size());
    double n = 0;
    if (!parseNumber(t.roughness, n) || !(n > 0 && n < 1))
        return QStringLiteral("粗糙系数“%1”应为大于0、小于1的数").arg(t.roughness);
    return {};
}

// The empty check returns an empty list before any splitting; otherwise quotes written by
// joinPipeList are honoured.
QStringList splitPipeList(const QString &text)
{
    if (text.isEmpty())
        return {};
    return splitQuotedFields(text, QLatin1Char('|'));
}

double pipeSizeNumber(const QString &text) { return numberFromText(text); }

// The read order starts as the save file alone.
PipeCatalogue::PipeCatalogue(const FormulaDatabase &db, QString customPipeFile)
    : m_db(db), m_customPipeFile(std::move(customPipeFile)), m_customPipeFiles{m_customPipeFile}
{
}

// Later entries rank higher. removeDuplicates keeps each path at its first position, so a repeated
// path ranks where it first appears. The save file need not be in readOrder.
void PipeCatalogue::setCustomPipeFiles(const QStringList &readOrder, const QString &saveFile)
{
    m_customPipeFiles = readOrder;
    m_customPipeFiles.removeDuplicates();
    m_customPipeFile = saveFile;
}

// Walks from the highest-ranking file down and stops at the save file, so only files ranking above
// it are searched; when the save file is not in the read order, every file is. Sections match
// whether or not their data have problems.
QString PipeCatalogue::customPipeFileFor(const QString &name) const
{
    for (qsizetype k = m_customPipeFiles.size() - 1; k >= 0 && m_customPipeFiles[k] != m_customPipeFile; --k) {
        CustomPipeTexts texts;
        if (findCustomPipeSection(customFile(m_customPipeFiles[k]), name, texts))
            return m_customPipeFiles[k];
    }
    return m_customPipeFile;
}

// Unlike lookUpMaterial, this returns the highest-ranking section whatever its problems.
bool PipeCatalogue::findCustomSection(const QString &name, CustomPipeTexts &texts) const
{
    for (qsizetype k = m_customPipeFiles.size() - 1; k >= 0; --k)
        if (findCustomPipeSection(customFile(m_customPipeFiles[k]), name, texts))
            return true;
    return false;
}

namespace {

// Appends custom-only names (compared without letter case), walking the file backwards.
void appendCustomNames(const IniFile &ini, QStringList &items)
{
    // The set starts with every name already in items, lower-cased, so a custom section never
    // repeats a catalogue name or a name added from an earlier file.
    QSet<QString> listed;
    for (const QString &item : std::as_const(items))
        listed.insert(item.toLower());
    const QStringList names = ini.sections();
    // Going backwards means that, of two sections differing only in letter case, the later one is
    // listed. Sections with a problem are left out here and are reported by problemsOf instead.
    for (qsizetype k = names.size() - 1; k >= 0; --k) {
        CustomPipeTexts texts;
        findCustomPipeSection(ini, names[k], texts);
        if (!customPipeProblem(names[k], texts).isEmpty() || listed.contains(names[k].toLower()))
            continue;
        listed.insert(names[k].toLower());
        items << names[k];
    }
}

// A file that failed to load reports only its load problem. Otherwise each section with a problem
// gives one "[name]：reason" line, in file order.
QStringList problemsOf(const IniFile &ini)
{
    if (!ini.loadProblem().isEmpty())
        return {ini.loadProblem()};
    QStringList problems;
    for (const QString &name : ini.sections()) {
        CustomPipeTexts texts;
        findCustomPipeSection(ini, name, texts);
        const QString problem = customPipeProblem(name, texts);
        if (!problem.isEmpty())
            problems << QStringLiteral("[%1]：%2").arg(name, problem);
    }
    return problems;
}

} // namespace

// Every PipeName of the pipe table, in the order the query returns the rows.
QStringList PipeCatalogue::databaseNames() const
{
    const QueryResult r = m_db.query(QStringLiteral("SELECT * FROM pipe"));
    QStringList items;
    for (int row = 0; row < r.rowCount(); ++row)
        items << r.text(row, QStringLiteral("PipeName"));
    return items;
}

QStringList PipeCatalogue::materialNames() const
{
    QStringList items = databaseNames();
    addCustomNames(items);
    return items;
}

// Files are visited in read order, lowest rank first, and missing files are skipped.
void PipeCatalogue::addCustomNames(QStringList &items) const
{
    for (const QString &file : m_customPipeFiles) {
        const IniFile &ini = customFile(file);
        if (!ini.exists())
            continue;
        appendCustomNames(ini, items);
    }
}

QStringList PipeCatalogue::customFileProblems() const
{
    QStringList problems;
    for (const QString &file : m_customPipeFiles) {
        const IniFile &ini = customFile(file);
        if (!ini.exists())
            continue;
        problems << problemsOf(ini);
    }
    return problems;
}

// Gives the same names as materialNames and the same problems as customFileProblems, with the
// problems grouped by file; each file comes once from customFile.
PipeCatalogue::MaterialList PipeCatalogue::listMaterials() const
{
    MaterialList list;
    list.names = databaseNames();
    for (const QString &file : m_customPipeFiles) {
        const IniFile &ini = customFile(file);
        if (!ini.exists())
            continue;
        const QStringList problems = problemsOf(ini);
        if (!problems.isEmpty())
            list.customFileProblems.append({file, problems});
        appendCustomNames(ini, list.names);
    }
    return list;
}

// A failed stat, such as for a missing file, gives the default stamp with exists false, so every
// missing file compares equal to every other. Both times are combined into nanoseconds.
PipeCatalogue::FileStamp PipeCatalogue::stampOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true,
            quint64(st.st_dev),
            quint64(st.st_ino),
            qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// The cached parse is reused only when every field of the new stamp equals the stored one;
// otherwise a fresh IniFile replaces the entry. A missing file is stored unloaded, so later calls
// keep seeing it as absent until it appears and its stamp changes.
const IniFile &PipeCatalogue::customFile(const QString &path) const
{
    const FileStamp stamp = stampOf(path);
    auto cached = m_customFiles.find(path);
    if (cached != m_customFiles.end() && cached->stamp == stamp)
        return cached->ini;
    ParsedFile parsed{stamp, IniFile(path)};
    if (stamp.exists)
        parsed.ini.load();
    return m_customFiles.insert(path, std::move(parsed))->ini;
}

// A batch only counts: the destructor clears both caches when the count returns to 0, so nested
// batches share one set of cached results.
PipeCatalogue::LookupBatch::LookupBatch(const PipeCatalogue &pipes) : m_pipes(pipes) { ++m_pipes.m_openBatches; }

PipeCatalogue::LookupBatch::~LookupBatch()
{
    if (--m_pipes.m_openBatches == 0) {
        m_pipes.m_batchMaterials.clear();
        m_pipes.m_batchRisers.clear();
    }
}

// Outside a batch every call reads the files and the database afresh. Inside one, the first result
// for a name is returned for the rest of the batch, even if a file changes meanwhile.
PipeMaterial PipeCatalogue::readMaterial(const QString &name) const
{
    if (m_openBatches == 0)
        return lookUpMaterial(name);
    const auto found = m_batchMaterials.constFind(name);
    if (found != m_batchMaterials.constEnd())
        return found.value();
    const PipeMaterial m = lookUpMaterial(name); // a database fault throws and is not kept
    m_batchMaterials.insert(name, m);
    return m;
}

// When no section serves and the database has no row, the result carries only the name, with empty
// lists and roughness 0.
PipeMaterial PipeCatalogue::lookUpMaterial(const QString &name) const
{
    // a section with bad data is no material: the next file's section, or the catalogue's row, stands
    for (qsizetype k = m_customPipeFiles.size() - 1; k >= 0; --k) {
        CustomPipeTexts texts;
        if (findCustomPipeSection(customFile(m_customPipeFiles[k]), name, texts) &&
            customPipeProblem(name, texts).isEmpty())
            return materialFromTexts(name, texts);
    }
    return readDatabaseMaterial(name);
}

// Never cached by a batch, so the files are always read as they are now.
PipeMaterial PipeCatalogue::readMaterialAsWritten(const QString &name) const
{
    CustomPipeTexts texts;
    if (!findCustomSection(name, texts))
        return readDatabaseMaterial(name);
    return materialFromTexts(name, texts);
}

PipeMaterial PipeCatalogue::materialFromTexts(const QString &name, const CustomPipeTexts &texts)
{
    PipeMaterial m;
    m.name = name;
    m.diameters = splitPipeList(texts.diameters);
    m.innerDiameters = splitPipeList(texts.innerDiameters);
    m.prefix = texts.prefix;
    double roughness = 0; // a missing or unreadable value leaves 0, which no search accepts
    parseNumber(texts.roughness, roughness);
    m.roughness = roughness;
    m.pipeClass = texts.pipeClass;
    return m;
}

PipeMaterial PipeCatalogue::readDatabaseMaterial(const QString &name) const
{
    return materialFromRow(name, m_db.query(QStringLiteral("SELECT * FROM pipe WHERE PipeName=?"), {name}));
}

// For 钢管, "108×4" gives 108 − 2 × 4 = 100 mm, and a size without × takes the inner text, or the
// size text when the inner text is empty. Every other class takes the size text itself. The class
// is trimmed before the comparison.
double roofSizeKey(const QString &pipeClass, const QString &sizeText, const QString &innerText)
{
    if (pipeClass.trimmed() != QStringLiteral("钢管"))
        return pipeSizeNumber(sizeText);
    // a riser row gives outer × wall, a material row its inner diameter beside the size
    const QStringList outerAndWall = sizeText.split(QChar(0x00D7));
    if (outerAndWall.size() == 2)
        return pipeSizeNumber(outerAndWall[0]) - 2 * pipeSizeNumber(outerAndWall[1]);
    return pipeSizeNumber(innerText.isEmpty() ? sizeText : innerText);
}

// The rows come ordered by flow, so the first row whose flow reaches the rounded flow and whose
// size key reaches minSizeKey is the smallest riser that serves. If the formatted text does not
// parse, the unrounded flow stays.
RiserRun PipeCatalogue::findRiser(const QString &material, double flowLs, double minSizeKey) const
{
    // Compared as the flow shows with two decimals: 10.004 L/s is taken as 10.00.
    double shown = flowLs;
    parseNumber(formatFixedDecimals(flowLs, 2), shown);
    const QList<RiserRow> rows = riserRows(material);
    for (const RiserRow &row : rows)
        if (row.flow >= shown && row.run.sizeKey >= minSizeKey)
            return row.run;
    return {};
}

// The riser table is keyed by the pipe class of the material's catalogue row, not of a custom
// section, so a material with no row looks up the empty class. Each size text is the prefix plus
// the diameter, and its key comes from roofSizeKey with no inner text. Inside a batch the list is
// kept per material name.
QList<PipeCatalogue::RiserRow> PipeCatalogue::riserRows(const QString &material) const
{
    if (m_openBatches > 0) {
        const auto found = m_batchRisers.constFind(material);
        if (found != m_batchRisers.constEnd())
            return found.value();
    }
    const QueryResult pipe = m_db.query(QStringLiteral("SELECT * FROM pipe WHERE PipeName=?"), {material});
    const QString pipeClass = pipe.isEmpty() ? QString() : pipe.text(0, QStringLiteral("PipeType"));
    const QueryResult g =
        m_db.query(QStringLiteral("SELECT * FROM Table_G WHERE pipename=? ORDER BY flow"), {pipeClass});
    QList<RiserRow> rows;
    for (int r = 0; r < g.rowCount(); ++r) {
        const double flow = g.value(r, QStringLiteral("flow")).toDouble();
        const QString diameter = g.text(r, QStringLiteral("diameter"));
        rows.append({flow, {g.text(r, QStringLiteral("pre")) + diameter, flow, roofSizeKey(pipeClass, diameter, {})}});
    }
    if (m_openBatches > 0)
        m_batchRisers.insert(material, rows);
    return rows;
}
