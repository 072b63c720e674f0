#include "drainage/PipeCatalogue.h"

#include "common/CalcError.h"
#include "common/IniFile.h"
#include "common/NumberText.h"
#include "catalogue/FormulaDatabase.h"

namespace {


PipeMaterial materialFromRow(const QString &name, const QueryResult &r)
{
    PipeMaterial m;
    m.name = name;
    if (r.isEmpty())
        return m;
    m.diameters = splitPipeList(r.text(0, QStringLiteral("Diamter")));
    m.innerDiameters = splitPipeList(r.text(0, QStringLiteral("InnerDiamter")));
    m.prefix = r.text(0, QStringLiteral("Prefix"));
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

QStringList readCustomPipeNames(const QString &customPipeFile)
{
    IniFile ini(customPipeFile);
    if (!ini.exists())
        return {};
    ini.load();
    return ini.sections();
}

bool findCustomPipeSection(const QString &customPipeFile, const QString &name, CustomPipeTexts &texts)
{
    IniFile ini(customPipeFile);
    if (!ini.exists())
        return false;
    ini.load();
    const QStringList names = ini.sections();
    for (qsizetype k = names.size() - 1; k >= 0; --k) {
        if (names[k] != name)
            continue;
        texts.diameters = ini.readString(name, QStringLiteral("Diamter"), QString());
        texts.innerDiameters = ini.readString(name, QStringLiteral("InnerDiamter"), QString());
        texts.prefix = ini.readString(name, QStringLiteral("Prefix"), QString());
        texts.roughness = ini.readString(name, QStringLiteral("CrudeRadio"), QString());
        texts.pipeClass = ini.readString(name, QStringLiteral("PipeType"), QString());
        return true;
    }
    return false;
}

QStringList splitPipeList(const QString &text)
{
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('|'));
}

double pipeSizeNumber(const QString &text)
{
    return numberFromText(text);
}

PipeCatalogue::PipeCatalogue(const FormulaDatabase &db, QString customPipeFile)
    : m_db(db), m_customPipeFile(std::move(customPipeFile))
{
}

QStringList PipeCatalogue::materialNames() const
{
    const QueryResult r = m_db.query(QStringLiteral("SELECT * FROM pipe"));
    QStringList items;
    for (int row = 0; row < r.rowCount(); ++row)
        items << r.text(row, QStringLiteral("PipeName"));
    addCustomNames(items);
    return items;
}

void PipeCatalogue::addCustomNames(QStringList &items) const
{
    const QStringList names = readCustomPipeNames(m_customPipeFile);
    for (qsizetype k = names.size() - 1; k >= 0; --k)
        if (!items.contains(names[k], Qt::CaseInsensitive))
            items << names[k];
}

PipeMaterial PipeCatalogue::readMaterial(const QString &name) const
{
    CustomPipeTexts texts;
    if (!findCustomPipeSection(m_customPipeFile, name, texts))
        return readDatabaseMaterial(name);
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

RiserRun PipeCatalogue::findRiser(const QString &material, double flowLs) const
{
    const QueryResult pipe = m_db.query(QStringLiteral("SELECT * FROM pipe WHERE PipeName=?"), {material});
    const QString pipeClass = pipe.isEmpty() ? QString() : pipe.text(0, QStringLiteral("PipeType"));
    // Compared as the flow shows with two decimals: 10.004 L/s is taken as 10.00.
    double shown = flowLs;
    parseNumber(formatFixedDecimals(flowLs, 2), shown);
    const QueryResult g = m_db.query(
        QStringLiteral("SELECT * FROM Table_G WHERE pipename=? and flow>=? ORDER BY flow"), {pipeClass, shown});
    if (g.isEmpty())
        return {};
    return {g.text(0, QStringLiteral("pre")) + g.text(0, QStringLiteral("diameter")),
            g.value(0, QStringLiteral("flow")).toDouble()};
}
