#include "tests/test_support.h"

#include "app/CalcError.h"
#include "catalogue/FormulaDatabase.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

QString MakeTestCatalogue(const QTemporaryDir &dir, const QString &sqlScript, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot create test catalogue");
    const QByteArray key = CataloguePassword();
    sqlite3_key(db, key.constData(), int(key.size()));
    char *err = nullptr;
    if (sqlite3_exec(db, sqlScript.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sql error";
        sqlite3_free(err);
        sqlite3_close(db);
        throw std::runtime_error(msg);
    }
    sqlite3_close(db);
    return path;
}

QString ExtractEmbeddedCatalogue(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("STORM.db"));
    QFile res(QStringLiteral(":/STORM"));
    if (!res.open(QIODevice::ReadOnly))
        throw std::runtime_error("no embedded catalogue");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write catalogue");
    out.write(res.readAll());
    return path;
}

QString CatalogueSchemaSql()
{
    return QStringLiteral(
        "CREATE TABLE options(name TEXT, value TEXT);"
        "CREATE TABLE storm(id INTEGER, province TEXT, city TEXT, hide TEXT, prior INTEGER, type INTEGER,"
        " a1 TEXT, c TEXT, a1c TEXT, b TEXT, n TEXT, area TEXT, source TEXT, title TEXT, condition TEXT);"
        "CREATE TABLE autocity(province TEXT, city TEXT, deleted TEXT, calc_type INTEGER, autocityid INTEGER);"
        "CREATE TABLE substorm(autocityid INTEGER, repeatyear INTEGER, stormtime INTEGER, type INTEGER, storm REAL);"
        "CREATE TABLE pipe(PipeName TEXT, PipeType TEXT, Diamter TEXT, InnerDiamter TEXT, Prefix TEXT, CrudeRadio REAL);"
        "CREATE TABLE Table_G(pipename TEXT, flow REAL, diameter TEXT, pre TEXT);");
}

void StartCore(TStormCalcCore &core, const QTemporaryDir &dir, const QString &cataloguePath)
{
    QDir().mkpath(dir.filePath(QStringLiteral("program")));
    core.Initialise(dir.filePath(QStringLiteral("program")), dir.filePath(QStringLiteral("user")));
    QFile::remove(core.DatabaseWorkFile);
    QFile::copy(cataloguePath, core.DatabaseWorkFile);
    core.DeferredStartup();
}

#include "app/TextFiles.h"
QByteArray ToGbkBytesForTest(const QString &text) { return ToGbk(text); }

#include "intensity/FormulaExpression.h"

bool SelectCity(TStormCalcCore &core, const QString &province, const QString &city)
{
    core.Province.items = IndexNamesOf(core.ProvinceIndex);
    core.Province.itemIndex = core.Province.items.indexOf(province);
    if (core.Province.itemIndex < 0)
        return false;
    core.cbb_ProvinceChange();
    core.City.itemIndex = core.City.items.indexOf(city);
    if (core.City.itemIndex < 0)
        return false;
    core.cbb_CityChange();
    return true;
}

double EvaluateFormula(const TFormulaObject &formula, double p, double t)
{
    TFormulaObject copy = formula, scratch;
    TFormulaObject *current = &copy;
    TAllData d;
    d.A_重现期 = p;
    d.A_降雨历时 = t;
    QString report;
    FormulaCaptions captions;
    EvaluateParameterExpressions(current, scratch, d, report);
    BuildFormulaExpression(*current, captions);
    EvaluateIntensity(*current, d, true, report);
    return d.A_暴雨强度_LSha;
}
