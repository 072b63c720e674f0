/*
 * Builds the fixtures that the tests share: enciphered SQLite catalogues made from a script or
 * copied from the embedded resource, and a CalculatorPresenter started on a copy of one of them.
 * It also drives the presenter's province and city boxes and evaluates one formula as the
 * calculation does. A test makes a catalogue in a temporary directory first, then passes its path
 * to startPresenter, and only then selects a city.
 */
#include "tests/test_support.h"
#include "tests/isolated_home.h"

#include "common/CalcError.h"
#include "catalogue/FormulaDatabase.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

// before any test runs
static const bool kUserFoldersIsolated = (isolateUserFolders(), true);

QString makeTestCatalogue(const QTemporaryDir &dir, const QString &sqlScript, const QString &name,
                          const QByteArray &key)
{
    const QString path = dir.filePath(name);
    // An old file is removed first: otherwise the script would run against its existing tables,
    // and its CREATE TABLE statements would fail.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot create test catalogue");
    // The key is set before any statement runs, so every table that the script creates is written
    // enciphered with that key.
    sqlite3_key(db, key.constData(), int(key.size()));
    char *err = nullptr;
    // sqlite3_exec runs the script's statements in order and stops at the first one that fails.
    // Its message, which SQLite allocated, is copied into the exception before it is freed.
    if (sqlite3_exec(db, sqlScript.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sql error";
        sqlite3_free(err);
        sqlite3_close(db);
        throw std::runtime_error(msg);
    }
    sqlite3_close(db);
    return path;
}

QString extractEmbeddedCatalogue(const QTemporaryDir &dir)
{
    // The resource is copied byte for byte to a fixed name, so a second call in the same directory
    // overwrites the first copy.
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

QString catalogueSchemaSql()
{
    return QStringLiteral(
        "CREATE TABLE options(name TEXT, value TEXT);"
        "CREATE TABLE storm(id INTEGER, province TEXT, city TEXT, hide TEXT, prior INTEGER, type INTEGER,"
        " a1 TEXT, c TEXT, a1c TEXT, b TEXT, n TEXT, area TEXT, source TEXT, title TEXT, condition TEXT);"
        "CREATE TABLE autocity(province TEXT, city TEXT, deleted TEXT, calc_type INTEGER, autocityid INTEGER);"
        "CREATE TABLE substorm(autocityid INTEGER, repeatyear INTEGER, stormtime INTEGER, type INTEGER, storm REAL);"
        "CREATE TABLE pipe(PipeName TEXT, PipeType TEXT, Diamter TEXT, InnerDiamter TEXT, Prefix TEXT, CrudeRadio "
        "REAL);"
        "CREATE TABLE Table_G(pipename TEXT, flow REAL, diameter TEXT, pre TEXT);"
        "CREATE TABLE excludedperiod(province TEXT, city TEXT, period REAL, reason TEXT);");
}

void startPresenter(CalculatorPresenter &presenter, const QTemporaryDir &dir, const QString &cataloguePath)
{
    // Without given folders, the user folder is dir/user and the other two members stay empty.
    startPresenter(presenter, dir, cataloguePath, UserFolders{dir.filePath(QStringLiteral("user")), {}, {}});
}

void startPresenter(CalculatorPresenter &presenter, const QTemporaryDir &dir, const QString &cataloguePath,
                    const UserFolders &user)
{
    QDir().mkpath(dir.filePath(QStringLiteral("program")));
    presenter.initialise(dir.filePath(QStringLiteral("program")), user);
    // QFile::copy does not overwrite an existing file, so the old work file must go first; start()
    // then reads the test catalogue.
    QFile::remove(presenter.paths().databaseWorkFile);
    QFile::copy(cataloguePath, presenter.paths().databaseWorkFile);
    presenter.start();
}

#include "common/TextFiles.h"
QByteArray gbkBytes(const QString &text) { return toGbk(text); }

#include "intensity/FormulaExpression.h"

bool selectCity(CalculatorPresenter &presenter, const QString &province, const QString &city)
{
    presenter.typeProvince(QString()); // the whole province list again
    // The indices from indexOf refer to the unfiltered list, which is why the filter is cleared
    // above.
    const int p = int(presenter.state().province.items.indexOf(province));
    if (p < 0)
        return false;
    presenter.selectProvince(p);
    // The city list is read only after selectProvince, because it holds that province's cities.
    const int c = int(presenter.state().city.items.indexOf(city));
    if (c < 0)
        return false;
    presenter.selectCity(c);
    return true;
}

double evaluateFormula(const FormulaRecord &formula, double p, double t)
{
    // Working on a copy leaves the caller's record untouched; scratch gives
    // evaluateParameterExpressions room for a derived record.
    FormulaRecord copy = formula, scratch;
    QString report;
    FormulaRecord *current = evaluateParameterExpressions(&copy, scratch, p, t, report);
    buildFormulaExpression(*current);
    Intensity q;
    // The raw value is stored through the formula's type, and the intensity is read back in
    // L/s·ha.
    setIntensityFromValue(q, current->type, evaluateFormula(*current, p, t));
    return q.lsha;
}
