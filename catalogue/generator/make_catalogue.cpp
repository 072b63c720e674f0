// Builds the enciphered catalogue from the readable CSV tables of catalogue/data.
// Usage: make_catalogue DATA_DIR OUTPUT_FILE
// Each FILE.csv becomes table FILE, columns as in its header row, rows in file order.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "CatalogueKey.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Writes the message to standard error and exits with status 1, so callers need no error path. A
// half-built .tmp file stays until the next run removes it at the start of main.
[[noreturn]] void die(const QString &msg)
{
    std::fprintf(stderr, "make_catalogue: %s\n", msg.toUtf8().constData());
    std::exit(1);
}

// RFC 4180 records: quoted fields may hold commas, quotes (doubled) and line breaks.
QList<QStringList> readCsv(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read %1").arg(path));
    // The whole file is read as UTF-8. A leading byte-order mark is dropped so that it does not
    // become part of the first column name.
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> records;
    QStringList record;
    QString field;
    // quoted means inside a quoted field. fieldStarted marks a field as begun even while it is
    // empty, so "a," ends with two fields and a line holding only "" gives one empty field.
    bool quoted = false, fieldStarted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Inside quotes, a doubled quote is one literal quote. A single quote ends the
                // quoting, and any text after it joins the same field.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        // A quote opens quoting only at the start of a field; a quote in mid-field is kept as
        // text.
        if (ch == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (ch == QLatin1Char(',')) {
            record << field;
            field.clear();
            fieldStarted = true;
        } else if (ch == QLatin1Char('\r')) {
            continue;
        } else if (ch == QLatin1Char('\n')) {
            // A blank line adds no record: nothing has started and the record is empty.
            if (fieldStarted || !field.isEmpty() || !record.isEmpty()) {
                record << field;
                records << record;
            }
            record.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    // Keeps a last record that has no final line break. A quote still open at the end of the file
    // keeps what it gathered as the last field.
    if (fieldStarted || !field.isEmpty() || !record.isEmpty()) {
        record << field;
        records << record;
    }
    return records;
}

// The column name alone chooses the SQL type, by exact match; every other name is TEXT. loadTable
// uses the same choice again to decide how each value is bound.
QString declaredType(const QString &column)
{
    static const QStringList integers = {"id", "prior", "type", "calc_type", "autocityid", "repeatyear", "stormtime"};
    static const QStringList reals = {"storm", "flow", "CrudeRadio", "period"};
    if (integers.contains(column))
        return QStringLiteral("INTEGER");
    if (reals.contains(column))
        return QStringLiteral("REAL");
    return QStringLiteral("TEXT");
}

void exec(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
        die(QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(err)));
}

void loadTable(sqlite3 *db, const QString &csvPath)
{
    // The table is named after the file: "cities.csv" gives "cities", and "a.b.csv" gives "a.b".
    const QString table = QFileInfo(csvPath).completeBaseName();
    const QList<QStringList> records = readCsv(csvPath);
    // A file with no records at all has no header to build the table from.
    if (records.isEmpty())
        die(QStringLiteral("%1 has no header").arg(csvPath));
    const QStringList header = records.first();
    QStringList defs, marks;
    for (const QString &c : header) {
        defs << QStringLiteral("\"%1\" %2").arg(c, declaredType(c));
        marks << QStringLiteral("?");
    }
    exec(db, QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, defs.join(", ")));
    sqlite3_stmt *st = nullptr;
    const QByteArray ins = QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(", ")).toUtf8();
    if (sqlite3_prepare_v2(db, ins.constData(), -1, &st, nullptr) != SQLITE_OK)
        die(QString::fromUtf8(sqlite3_errmsg(db)));
    // Records start after the header. r + 1 counts records with the header as 1; it is not a
    // physical line, since a quoted field can span several lines.
    for (int r = 1; r < records.size(); ++r) {
        const QStringList &rec = records[r];
        if (rec.size() != header.size())
            die(QStringLiteral("%1 line record %2: %3 fields, header has %4")
                    .arg(csvPath)
                    .arg(r + 1)
                    .arg(rec.size())
                    .arg(header.size()));
        // Resetting lets the one prepared statement serve every record. Each column is bound again
        // every time, so no value carries over from the record before.
        sqlite3_reset(st);
        for (int i = 0; i < rec.size(); ++i) {
            const QString v = rec[i];
            const QString type = declaredType(header[i]);
            // An empty field becomes NULL whatever the column type, so an empty TEXT cell is
            // stored as NULL rather than ''.
            if (v.isEmpty()) {
                sqlite3_bind_null(st, i + 1);
            } else if (type == QLatin1String("INTEGER")) {
                bool ok = false;
                const qlonglong x = v.toLongLong(&ok);
                if (!ok)
                    die(QStringLiteral("%1 record %2: %3 is not an integer").arg(csvPath).arg(r + 1).arg(v));
                sqlite3_bind_int64(st, i + 1, x);
            } else if (type == QLatin1String("REAL")) {
                bool ok = false;
                const double x = v.toDouble(&ok);
                if (!ok)
                    die(QStringLiteral("%1 record %2: %3 is not a number").arg(csvPath).arg(r + 1).arg(v));
                sqlite3_bind_double(st, i + 1, x);
            } else {
                const QByteArray t = v.toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because t goes out of scope after
                // this iteration.
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            die(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_finalize(st);
}

// The program refuses a catalogue made for another version, so the catalogue carries the version
// of the build that makes it: the options row "version" (the first row) holds no value of its own.
void stampVersion(sqlite3 *db, const QString &version)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE options SET value = ? WHERE name = 'version'", -1, &st, nullptr) != SQLITE_OK)
        die(QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray v = version.toUtf8();
    sqlite3_bind_text(st, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE)
        die(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    // sqlite3_changes counts the rows changed by the UPDATE. Zero rows (no version row) and
    // several rows both stop the build.
    if (sqlite3_changes(db) != 1)
        die(QStringLiteral("options.csv needs exactly one row named version"));
}

} // namespace

int main(int argc, char **argv)
{
    // QCoreApplication supplies arguments() decoded to QString; argv itself is not used after
    // this.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        die(QStringLiteral("usage: make_catalogue DATA_DIR OUTPUT_FILE PROGRAM_VERSION"));
    const QDir dataDir(args[1]);
    const QString out = args[2];
    const QString version = args[3];
    // The build writes OUT.tmp and renames it at the end, so a failed build never leaves a partial
    // OUTPUT_FILE. Any old tmp is removed first so that sqlite3_open starts a new database instead
    // of adding to an old one.
    const QString tmp = out + QStringLiteral(".tmp");
    QFile::remove(tmp);
    sqlite3 *db = nullptr;
    if (sqlite3_open(tmp.toUtf8().constData(), &db) != SQLITE_OK)
        die(QStringLiteral("cannot create %1").arg(tmp));
    // The raw key text comes from the header generated at build time. It is set before any
    // statement, so every page written is enciphered with it.
    const QByteArray key(YUSUAN_CATALOGUE_KEY);
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        die(QStringLiteral("cannot key the catalogue"));
    // All tables and the version stamp go into one transaction. A die() before COMMIT exits
    // without committing any of them.
    exec(db, QStringLiteral("BEGIN"));
    // Sorting by name fixes the order in which tables are created, whatever order the directory
    // lists them in.
    const QStringList files = dataDir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        loadTable(db, dataDir.filePath(f));
    // Runs after the tables are loaded, because it updates the options table that options.csv
    // creates.
    stampVersion(db, version);
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    // The old output is removed first because QFile::rename fails when the target exists.
    QFile::remove(out);
    if (!QFile::rename(tmp, out))
        die(QStringLiteral("cannot write %1").arg(out));
    return 0;
}
