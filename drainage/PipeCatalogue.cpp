#include "drainage/PipeCatalogue.h"

#include "app/CalcError.h"
#include "app/IniFile.h"
#include "app/TextFormat.h"
#include "catalogue/FormulaDatabase.h"

namespace {

const QString kTrapezoidClosed = QStringLiteral("梯形暗沟");

double RoundTripFifteenDigits(double x)
{
    double v = x;
    return ParseNumber(GeneralNumberText(x), v) ? v : x;
}

PipeMaterial MaterialFromRow(const QString &name, const TQueryResult &r)
{
    PipeMaterial m;
    m.Name = name;
    if (r.isEmpty())
        return m;
    m.Diameters = SplitPipeList(r.text(0, QStringLiteral("Diamter")));
    m.InnerDiameters = SplitPipeList(r.text(0, QStringLiteral("InnerDiamter")));
    m.Prefix = r.text(0, QStringLiteral("Prefix"));
    const QVariant n = r.value(0, QStringLiteral("CrudeRadio"));
    double roughness = 0;
    if (n.typeId() == QMetaType::QString)
        ParseNumber(n.toString(), roughness);
    else if (!n.isNull())
        roughness = n.toDouble();
    m.Roughness = roughness;
    m.PipeType = r.text(0, QStringLiteral("PipeType"));
    return m;
}

} // namespace

QStringList DitchKinds()
{
    return {QStringLiteral("矩形明沟"), QStringLiteral("梯形明沟"), QStringLiteral("矩形暗沟"), kTrapezoidClosed};
}

bool IsDitch(const QString &name)
{
    for (const QString &kind : DitchKinds())
        if (name.contains(kind))
            return true;
    return false;
}

bool IsTrapezoidDitch(const QString &name) { return IsDitch(name) && name.contains(QStringLiteral("梯形")); }
bool IsRectangularDitch(const QString &name) { return IsDitch(name) && name.contains(QStringLiteral("矩形")); }
bool IsOpenDitch(const QString &name) { return IsDitch(name) && name.contains(QStringLiteral("明沟")); }

void ToggleDitchKinds(QStringList &items, bool remove)
{
    const bool present = !items.isEmpty() && items.last().compare(kTrapezoidClosed, Qt::CaseInsensitive) == 0;
    if (remove) {
        if (present)
            for (qsizetype k = DitchKinds().size(); k > 0 && !items.isEmpty(); --k)
                items.removeLast();
    } else if (!present) {
        items << DitchKinds();
    }
}

double RoundDigits(int digits, double x)
{
    const double v = RoundTripFifteenDigits(x);
    double rounded = v;
    return ParseNumber(FormatFixedDecimals(v, digits), rounded) ? rounded : v;
}

QString FormatDigits(int digits, double x)
{
    // Rounded on the decimal text, not as s*Int(x/s + 0.5) in binary: the division puts ties
    // such as 1.005 just below the half and would print 1.00 where RoundDigits gives 1.01.
    return FormatFixedDecimals(RoundTripFifteenDigits(x), digits);
}

QStringList ReadCustomPipeNames(const QString &customPipeFile)
{
    TIniFile ini(customPipeFile);
    if (!ini.exists())
        return {};
    ini.load();
    return ini.sections();
}

bool FindCustomPipeSection(const QString &customPipeFile, const QString &name, CustomPipeTexts &texts)
{
    TIniFile ini(customPipeFile);
    if (!ini.exists())
        return false;
    ini.load();
    const QStringList names = ini.sections();
    for (qsizetype k = names.size() - 1; k >= 0; --k) {
        if (names[k] != name)
            continue;
        texts.Diameters = ini.readString(name, QStringLiteral("Diamter"), QString());
        texts.InnerDiameters = ini.readString(name, QStringLiteral("InnerDiamter"), QString());
        texts.Prefix = ini.readString(name, QStringLiteral("Prefix"), QString());
        texts.Roughness = ini.readString(name, QStringLiteral("CrudeRadio"), QString());
        texts.PipeType = ini.readString(name, QStringLiteral("PipeType"), QString());
        return true;
    }
    return false;
}

QStringList SplitPipeList(const QString &text)
{
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('|'));
}

double PipeSizeNumber(const QString &text)
{
    return StrToFloat(text);
}

TPipeCatalogue::TPipeCatalogue(const TFormulaDatabase &db, QString customPipeFile)
    : m_db(db), m_customPipeFile(std::move(customPipeFile))
{
}

QStringList TPipeCatalogue::LoadPipeMaterials() const
{
    const TQueryResult r = m_db.query(QStringLiteral("SELECT * FROM pipe"));
    QStringList items;
    for (int row = 0; row < r.rowCount(); ++row)
        items << r.text(row, QStringLiteral("PipeName"));
    AddCustomPipeNames(items);
    return items;
}

void TPipeCatalogue::AddCustomPipeNames(QStringList &items) const
{
    const QStringList names = ReadCustomPipeNames(m_customPipeFile);
    for (qsizetype k = names.size() - 1; k >= 0; --k)
        if (!items.contains(names[k], Qt::CaseInsensitive))
            items << names[k];
}

PipeMaterial TPipeCatalogue::ReadPipeMaterial(const QString &name) const
{
    CustomPipeTexts texts;
    if (!FindCustomPipeSection(m_customPipeFile, name, texts))
        return ReadDatabaseMaterial(name);
    PipeMaterial m;
    m.Name = name;
    m.Diameters = SplitPipeList(texts.Diameters);
    m.InnerDiameters = SplitPipeList(texts.InnerDiameters);
    m.Prefix = texts.Prefix;
    double roughness = 0; // a missing or unreadable value leaves 0, which no search accepts
    ParseNumber(texts.Roughness, roughness);
    m.Roughness = roughness;
    m.PipeType = texts.PipeType;
    return m;
}

PipeMaterial TPipeCatalogue::ReadDatabaseMaterial(const QString &name) const
{
    return MaterialFromRow(name, m_db.query(QStringLiteral("SELECT * FROM pipe WHERE PipeName=?"), {name}));
}

void TPipeCatalogue::FindRiser(const QString &material, double flowLs, QString &sizeText, double &capacity) const
{
    sizeText.clear();
    capacity = 0;
    const TQueryResult pipe = m_db.query(QStringLiteral("SELECT * FROM pipe WHERE PipeName=?"), {material});
    const QString pipeClass = pipe.isEmpty() ? QString() : pipe.text(0, QStringLiteral("PipeType"));
    // Compared as the flow shows with two decimals: 10.004 L/s is taken as 10.00.
    double shown = flowLs;
    ParseNumber(FormatFixedDecimals(flowLs, 2), shown);
    const TQueryResult g = m_db.query(
        QStringLiteral("SELECT * FROM Table_G WHERE pipename=? and flow>=? ORDER BY flow"), {pipeClass, shown});
    if (g.isEmpty())
        return;
    sizeText = g.text(0, QStringLiteral("pre")) + g.text(0, QStringLiteral("diameter"));
    capacity = g.value(0, QStringLiteral("flow")).toDouble();
}
