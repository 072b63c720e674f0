/*
 * Turns a pipe material into an editable draft made of size rows, checks a draft, and writes it as
 * one section of a custom pipe file. loadPipeMaterialDraft takes the highest-ranking custom
 * section as written, else the catalogue row. pipeDraftProblem returns the first problem it finds.
 * savePipeMaterialDraft repeats that check, guards the existing file, and writes the five keys
 * that lookups read, with joinPipeList producing lists that splitPipeList reads back.
 */
#include "drainage/PipeMaterialDraft.h"

#include "common/CalcError.h"
#include "common/FileErrors.h"
#include "common/IniFile.h"
#include "common/NumberText.h"
#include "common/TextFiles.h"
#include "drainage/DitchKinds.h"
#include "drainage/PipeCatalogue.h"

#include <QFile>

namespace {

const QString kNominalColumn = QStringLiteral("管径(mm)");
const QString kInnerColumn = QStringLiteral("计算内径(mm)");

// Rows are numbered from 1, as the editor shows them. A blank cell gets its own message before the
// parse, and the negated comparison also rejects NaN.
QString cellProblem(int row, const QString &column, const QString &text, double &value)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("第%1行“%2”为空").arg(row).arg(column);
    if (!parseNumber(text, value) || !(value > 0))
        return QStringLiteral("第%1行“%2”的值“%3”不是大于0的数值").arg(row).arg(column, text.trimmed());
    return {};
}

QStringList trimmedItems(const QStringList &items)
{
    QStringList out;
    for (const QString &s : items)
        out << s.trimmed();
    return out;
}

} // namespace

// The three classes a draft may have; the first serves as the fallback for an unknown class.
QStringList pipeClasses() { return {QStringLiteral("塑料管"), QStringLiteral("铸铁管"), QStringLiteral("钢管")}; }

PipeMaterialDraft loadPipeMaterialDraft(const PipeCatalogue &pipes, const QString &name)
{
    PipeMaterialDraft d;
    d.name = name;
    QStringList nominals, inners;
    CustomPipeTexts texts;
    if (pipes.findCustomSection(name, texts)) {
        nominals = splitPipeList(texts.diameters);
        inners = splitPipeList(texts.innerDiameters);
        d.prefix = texts.prefix;
        d.roughness = texts.roughness;
        d.pipeClass = texts.pipeClass;
    } else {
        const PipeMaterial m = pipes.readDatabaseMaterial(name);
        // A catalogue miss gives empty lists, prefix and class, so found stays false and the
        // roughness shows blank instead of 0.
        const bool found = !m.diameters.isEmpty() || !m.prefix.isEmpty() || !m.pipeClass.isEmpty();
        nominals = m.diameters;
        inners = m.innerDiameters;
        d.prefix = m.prefix;
        d.roughness = found ? generalNumberText(m.roughness) : QString();
        d.pipeClass = m.pipeClass;
    }
    d.pipeClass = d.pipeClass.trimmed();
    // After trimming, an unknown or blank class becomes 塑料管, so a loaded draft's class is always
    // one of the three.
    if (!pipeClasses().contains(d.pipeClass))
        d.pipeClass = pipeClasses().first();
    // Lists of unequal length show every item, so the damage is there to mend.
    for (qsizetype k = 0; k < qMax(nominals.size(), inners.size()); ++k)
        d.rows.append({nominals.value(k), inners.value(k)});
    return d;
}

// Example: nominals 100, 150, 150 fail at row 3, because 150 is not above 150. Inner diameters are
// only checked to be positive, not ordered. When one list is longer, the first row lacking a cell
// is reported.
QString pipeSizeListProblem(const QStringList &nominals, const QStringList &inners)
{
    const qsizetype rows = qMax(nominals.size(), inners.size());
    if (rows == 0)
        return QStringLiteral("管径表为空，请至少输入一行管径");
    double previous = 0;
    for (qsizetype k = 0; k < rows; ++k) {
        const int row = int(k) + 1;
        if (k >= nominals.size())
            return QStringLiteral("第%1行缺少“%2”").arg(row).arg(kNominalColumn);
        if (k >= inners.size())
            return QStringLiteral("第%1行缺少“%2”").arg(row).arg(kInnerColumn);
        double nominal = 0, inner = 0;
        QString problem = cellProblem(row, kNominalColumn, nominals[k], nominal);
        if (problem.isEmpty())
            problem = cellProblem(row, kInnerColumn, inners[k], inner);
        if (!problem.isEmpty())
            return problem;
        // the size search takes the first size that suffices, so a smaller one further down is never reached
        if (k > 0 && !(nominal > previous))
            return QStringLiteral("第%1行“%2”%3不大于第%4行的%5，管径须从小到大排列")
                .arg(row)
                .arg(kNominalColumn, nominals[k].trimmed())
                .arg(row - 1)
                .arg(nominals[k - 1].trimmed());
        previous = nominal;
    }
    return {};
}

// The checks run in order: the name, its characters, the size rows, the roughness and then the
// class; the first problem is returned. The class must match exactly, and a draft made by
// loadPipeMaterialDraft always does.
QString pipeDraftProblem(const PipeMaterialDraft &draft)
{
    const QString name = draft.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("管道材质名称为空");
    if (isDitch(name))
        return QStringLiteral("“%1”是沟渠样式的名称，不能作为管道材质").arg(name);
    // the file is GBK: a character it cannot hold would come back as another name or prefix
    for (const QString &text : {name, draft.prefix})
        if (fromGbk(toGbk(text)) != text)
            return QStringLiteral("“%1”含有无法保存的字符").arg(text);
    QStringList nominals, inners;
    for (const PipeSizeRow &r : draft.rows) {
        nominals << r.nominal;
        inners << r.inner;
    }
    const QString sizes = pipeSizeListProblem(nominals, inners);
    if (!sizes.isEmpty())
        return sizes;
    // Manning's n (0.009 plastic, 0.013 cast iron); a Hazen-Williams C such as 130, typed out of
    // habit, would make every pipe carry a thousandth of its flow.
    double n = 0;
    if (!parseNumber(draft.roughness, n) || !(n > 0) || !(n < 1))
        return QStringLiteral("“粗糙系数n”的值“%1”有误：曼宁粗糙系数n应大于0且小于1（如塑料管0.009、铸铁管0.013）")
            .arg(draft.roughness.trimmed());
    if (!pipeClasses().contains(draft.pipeClass))
        return QStringLiteral("管道类别“%1”不是塑料管、铸铁管或钢管").arg(draft.pipeClass);
    return {};
}

// Throws CalcError without writing on any draft problem, on an existing file that cannot be opened
// or loaded, or on a section name that differs only in letter case. A missing file skips the read
// checks.
void savePipeMaterialDraft(const QString &customPipeFile, const PipeMaterialDraft &draft)
{
    const QString problem = pipeDraftProblem(draft);
    if (!problem.isEmpty())
        throw CalcError(problem + QStringLiteral("，未保存"));
    IniFile ini(customPipeFile);
    if (ini.exists()) {
        // an unreadable file would load as empty, and saving would drop the user's other sections
        QFile probe(customPipeFile);
        // Opening the file separately reports an open failure with its system reason, apart from a
        // parse problem that loadProblem reports.
        if (!probe.open(QIODevice::ReadOnly))
            throw CalcError(QStringLiteral("无法读取自定义管道文件（%1），未保存").arg(fileErrorReason(probe)));
        probe.close();
        ini.load();
        if (!ini.loadProblem().isEmpty())
            throw CalcError(QStringLiteral("无法读取%1（%2），未保存").arg(customPipeFile, ini.loadProblem()));
    }
    const QString name = draft.name.trimmed();
    // Section names compare without letter case in the file, but lookups by name are exact: a
    // section kept under the other spelling would take the new values and never be found.
    for (const QString &existing : ini.sections())
        if (existing != name && existing.compare(name, Qt::CaseInsensitive) == 0)
            throw CalcError(
                QStringLiteral("已有仅字母大小写不同的管道材质“%1”，请使用该名称或另取名称，未保存").arg(existing));
    QStringList nominals, inners;
    for (const PipeSizeRow &r : draft.rows) {
        nominals << r.nominal;
        inners << r.inner;
    }
    // Items are trimmed before they are joined, so stored sizes carry no edge spaces; the class is
    // written exactly as validated.
    ini.writeString(name, QStringLiteral("Diamter"), joinPipeList(trimmedItems(nominals)));
    ini.writeString(name, QStringLiteral("InnerDiamter"), joinPipeList(trimmedItems(inners)));
    ini.writeString(name, QStringLiteral("Prefix"), draft.prefix.trimmed());
    ini.writeString(name, QStringLiteral("CrudeRadio"), draft.roughness.trimmed());
    ini.writeString(name, QStringLiteral("PipeType"), draft.pipeClass);
    ini.save();
}

// Items holding a space, a control character, a double quote or '|' are quoted, with inner quotes
// doubled: DN 100 becomes "DN 100" and a"b becomes "a""b". Other items, empty ones included, go in
// bare, so 100 and 150 join as 100|150.
QString joinPipeList(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items) {
        bool quote = false;
        for (const QChar c : item)
            if (c == QLatin1Char(' ') || c.category() == QChar::Other_Control || c == QLatin1Char('"') ||
                c == QLatin1Char('|'))
                quote = true;
        if (quote)
            out << QLatin1Char('"') + QString(item).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                       QLatin1Char('"');
        else
            out << item;
    }
    return out.join(QLatin1Char('|'));
}
