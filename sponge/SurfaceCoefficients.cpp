/*
 * Keeps the surface-type table: the built-in defaults, the check each row must pass, and the
 * text-file form it is read from and written back to. read falls back to the defaults when no file
 * exists; otherwise it hands the decoded lines to fromLines. fromLines keeps every good row and
 * records each skipped one. write turns the table back into lines and keeps the encoding it was
 * read in when every line fits. weightCoefficients stands apart from the table: it sums a site's
 * areas and area-coefficient products into weighted coefficients.
 */
#include "sponge/SurfaceCoefficients.h"

#include "common/CalcError.h"
#include "common/NumberText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Field separator of the table file. Names may not contain it, so lines written by lines() split
// back into the same fields.
const QString kSeparator = QStringLiteral("|");

QString referenceSource() { return QStringLiteral("常用下垫面径流系数参考值"); }

// The reference table gives a range of ψc for some surfaces; the program takes its upper end, which
// errs on the side of more runoff, and says so beside the value.
QString upperOfRange(const char *range)
{
    return referenceSource() + QStringLiteral("（ψc %1，取上限）").arg(QString::fromUtf8(range));
}

// NaN fails both comparisons and is refused along with the out-of-range values.
bool inUnitRange(double x) { return x >= 0 && x <= 1; }

} // namespace

QString programDefaultSourceText() { return QStringLiteral("程序默认值（未核实出处，请按当地规定修改）"); }

QList<SurfaceType> defaultSurfaceTypes()
{
    // Each entry is name, ψc, ψm and source. The permeable-paving entry has an empty source, which
    // marks it as the program's own default.
    return {
        {QStringLiteral("硬屋面、未铺石子的平屋面、沥青屋面"), 0.9, 1.0, upperOfRange("0.8～0.9")},
        {QStringLiteral("铺石子的平屋面"), 0.7, 0.8, upperOfRange("0.6～0.7")},
        {QStringLiteral("绿化屋面"), 0.4, 0.4, upperOfRange("0.3～0.4")},
        {QStringLiteral("混凝土和沥青路面"), 0.9, 0.9, upperOfRange("0.8～0.9")},
        {QStringLiteral("块石等铺砌路面"), 0.6, 0.7, upperOfRange("0.5～0.6")},
        {QStringLiteral("干砌砖、石及碎石路面"), 0.4, 0.5, referenceSource()},
        {QStringLiteral("非铺砌的土路面"), 0.3, 0.4, referenceSource()},
        {QStringLiteral("透水铺装"), 0.3, 0.4, QString()},
        {QStringLiteral("绿地"), 0.15, 0.25, referenceSource()},
        {QStringLiteral("水面"), 1.0, 1.0, referenceSource()},
        {QStringLiteral("地下建筑覆土绿地（覆土厚度≥500mm）"), 0.15, 0.25, referenceSource()},
        {QStringLiteral("地下建筑覆土绿地（覆土厚度<500mm）"), 0.4, 0.4, upperOfRange("0.3～0.4")},
    };
}

QString surfaceTableFileName() { return QStringLiteral("下垫面径流系数.txt"); }

QString surfaceProblem(const SurfaceType &s, int row)
{
    const QString where = QStringLiteral("第 %1 行（%2）").arg(row).arg(s.name);
    // An empty name is reported by its row alone, since the name part of where would be blank.
    if (s.name.trimmed().isEmpty())
        return QStringLiteral("第 %1 行：没有下垫面名称").arg(row);
    if (s.name.contains(kSeparator))
        return where + QStringLiteral("：名称不能含“|”");
    if (!inUnitRange(s.volumeCoefficient))
        return where + QStringLiteral("：雨量径流系数 %1 不在 0～1 之间").arg(generalNumberText(s.volumeCoefficient));
    if (!inUnitRange(s.flowCoefficient))
        return where + QStringLiteral("：流量径流系数 %1 不在 0～1 之间").arg(generalNumberText(s.flowCoefficient));
    return {};
}

SurfaceTableFile SurfaceTableFile::read(const QString &path)
{
    // A missing file is not an error: the defaults come back with the struct's GBK encoding, so a
    // first write creates a GBK file.
    if (!QFileInfo::exists(path)) {
        SurfaceTableFile file;
        file.surfaces = defaultSurfaceTypes();
        return file;
    }
    QStringList lines;
    QString problem;
    // readTextLines reports the encoding it decoded with, and fromLines keeps it for writing back.
    TextEncoding encoding = TextEncoding::Gbk;
    if (!readTextLines(path, lines, &problem, kMaxTextFileBytes, &encoding))
        throw CalcError(QStringLiteral("径流系数表%1%2").arg(QDir::toNativeSeparators(path), problem));
    return fromLines(lines, encoding);
}

SurfaceTableFile SurfaceTableFile::fromLines(const QStringList &lines, TextEncoding encoding)
{
    SurfaceTableFile file;
    file.encoding = encoding;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Row numbers count every line, blank and comment lines included, so a problem names the
        // line as it stands in the file.
        if (line.isEmpty() || line.startsWith(QStringLiteral("//")))
            continue;
        const QStringList f = line.split(kSeparator);
        SurfaceType s;
        s.name = f.value(0).trimmed();
        // Fields after the third are joined back with the separator, so a source containing "|"
        // survives: "绿地|0.15|0.25|甲|乙" keeps the source "甲|乙".
        s.source = f.mid(3).join(kSeparator).trimmed();
        // The size test comes first, so f[1] and f[2] are read only when they exist. A bad line is
        // named and skipped, and reading goes on.
        if (f.size() < 3 || !parseNumber(f[1], s.volumeCoefficient) || !parseNumber(f[2], s.flowCoefficient)) {
            file.problems << QStringLiteral("第 %1 行：应为“名称|雨量径流系数|流量径流系数|出处”，已略过").arg(i + 1);
            continue;
        }
        if (const QString p = surfaceProblem(s, i + 1); !p.isEmpty()) {
            file.problems << p + QStringLiteral("，已略过");
            continue;
        }
        file.surfaces << s;
    }
    return file;
}

QStringList SurfaceTableFile::lines() const
{
    // Both heading lines start with "//", so reading the written file skips them.
    QStringList out{QStringLiteral("// 下垫面径流系数表：名称|雨量径流系数ψc|流量径流系数ψm|出处"),
                    QStringLiteral("// 系数在 0～1 之间；出处为空的行是程序默认值，请按当地规定核实修改")};
    for (const SurfaceType &s : surfaces)
        out << QStringList{s.name, generalNumberText(s.volumeCoefficient), generalNumberText(s.flowCoefficient),
                           s.source}
                   .join(kSeparator);
    return out;
}

void SurfaceTableFile::write(const QString &path) const
{
    const QStringList text = lines();
    // a name GBK cannot hold goes out as UTF-8 with its mark rather than as "?"
    const bool fits =
        std::all_of(text.begin(), text.end(), [this](const QString &l) { return canEncode(l, encoding); });
    // The whole file switches to UTF-8 with a byte-order mark when any line, such as a name,
    // cannot be written in the table's encoding.
    writeFileAtomically(path, fits ? encodeTextLines(text, encoding) : encodeTextLines(text, TextEncoding::Utf8Bom));
}

WeightedCoefficients weightCoefficients(const QList<SiteSurface> &site)
{
    WeightedCoefficients w;
    for (int i = 0; i < site.size(); ++i) {
        const SiteSurface &s = site[i];
        // A row names itself by its row field when that is set, else by its position counted from
        // 1.
        const QString where = QStringLiteral("第 %1 行（%2）").arg(s.row > 0 ? s.row : i + 1).arg(s.name);
        if (!inUnitRange(s.volumeCoefficient))
            w.problem =
                where + QStringLiteral("：雨量径流系数 %1 不在 0～1 之间").arg(generalNumberText(s.volumeCoefficient));
        else if (!inUnitRange(s.flowCoefficient))
            w.problem =
                where + QStringLiteral("：流量径流系数 %1 不在 0～1 之间").arg(generalNumberText(s.flowCoefficient));
        else if (!(s.area >= 0))
            w.problem = where + QStringLiteral("：面积 %1 不能为负").arg(generalNumberText(s.area));
        if (!w.problem.isEmpty())
            return WeightedCoefficients{w.problem};
        w.area += s.area;
        w.volumeProduct += s.area * s.volumeCoefficient;
        w.flowProduct += s.area * s.flowCoefficient;
    }
    // A zero total area, as when every row has 0, is refused before dividing. 1000 m² at 0.9 and
    // 1000 m² at 0.15 give 1050 / 2000 = 0.525.
    if (!(w.area > 0))
        return WeightedCoefficients{QStringLiteral("各下垫面的面积合计为 0，请填写面积")};
    w.volumeCoefficient = w.volumeProduct / w.area;
    w.flowCoefficient = w.flowProduct / w.area;
    return w;
}

QString coefficientText(double psi) { return formatFixedDecimals(psi, 3); }
