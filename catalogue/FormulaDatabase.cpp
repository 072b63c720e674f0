/*
 * Wraps a read-only SQLite connection opened under a key and runs parameterised statements whose
 * rows are copied into QueryResult values. open must succeed before query. Statements are prepared
 * once per distinct SQL text and cached until close, which finalizes them before closing the
 * connection.
 */
#include "catalogue/FormulaDatabase.h"

#include "common/CalcError.h"

#include "CatalogueKey.h"

#include <sqlite3.h>

// The key comes from a build-time macro and is returned as written, with no work at run time.
QByteArray catalogueKey() { return QByteArrayLiteral(YUSUAN_CATALOGUE_KEY); }

QVariant QueryResult::value(int row, const QString &column) const
{
    // Column names match case-insensitively, and the first match wins.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return rows.at(row).at(i);
    throw CalcError(QStringLiteral("Field '%1' not found").arg(column), ErrorKind::Database);
}

QString QueryResult::text(int row, const QString &column) const
{
    const QVariant v = value(row, column);
    return v.isNull() ? QString() : v.toString();
}

FormulaDatabase::~FormulaDatabase() { close(); }

void FormulaDatabase::close()
{
    // Statements are finalized before the connection closes, so sqlite3_close_v2 can release it at
    // once instead of deferring until they are gone.
    for (sqlite3_stmt *st : std::as_const(m_statements))
        sqlite3_finalize(st);
    m_statements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void FormulaDatabase::open(const QString &path, const QByteArray &key)
{
    close();
    sqlite3 *db = nullptr;
    const QByteArray p = path.toUtf8();
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    auto fail = [&](const QString &what) {
        // Prefers the engine's message, since sqlite3_open_v2 can hand back a handle even on
        // failure. That handle is closed before throwing, and m_db stays null because close() ran
        // first.
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : what;
        if (db)
            sqlite3_close_v2(db);
        throw CalcError(msg.isEmpty() ? what : msg, ErrorKind::DatabaseEngine);
    };
    if (rc != SQLITE_OK)
        fail(QStringLiteral("unable to open database file"));
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        fail(QStringLiteral("cannot set the key"));
    // Exclusive locking keeps the file locked by this connection once it has read it.
    const char *pragmas = "PRAGMA cache_size=100000; PRAGMA temp_store=MEMORY; "
                          "PRAGMA locking_mode=EXCLUSIVE;";
    if (sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot configure the connection"));
    // A wrong key or a damaged file shows on the first read.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("file is not a database"));
    // m_db is set only after every step has succeeded, so isOpen never reports a half-configured
    // connection.
    m_db = db;
}

QueryResult FormulaDatabase::query(const QString &sql, const QVariantList &params) const
{
    if (!m_db)
        throw CalcError(QStringLiteral("数据库未连接"), ErrorKind::Database);
    // The cache is keyed by the exact SQL text, so two spellings of one statement are prepared
    // twice.
    sqlite3_stmt *st = m_statements.value(sql, nullptr);
    if (!st) {
        const QByteArray s = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, s.constData(), int(s.size()), &st, nullptr) != SQLITE_OK)
            throw CalcError(QString::fromUtf8(sqlite3_errmsg(m_db)), ErrorKind::DatabaseEngine);
        m_statements.insert(sql, st);
    }
    // leaves the statement ready for its next use, also when reading fails half-way
    struct Resetter {
        sqlite3_stmt *st;
        ~Resetter()
        {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } reset{st};
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            // Integers and booleans bind as 64-bit integers, doubles as doubles, and every other
            // type as its string form. SQLITE_TRANSIENT makes the engine copy the text, since t is
            // destroyed at the end of its block.
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK)
            throw CalcError(QString::fromUtf8(sqlite3_errmsg(m_db)), ErrorKind::DatabaseEngine);
    }
    QueryResult result;
    // Column names come from the prepared statement, so an empty result still lists its columns.
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
        result.columns << QString::fromUtf8(sqlite3_column_name(st, i));
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw CalcError(QString::fromUtf8(sqlite3_errmsg(m_db)), ErrorKind::DatabaseEngine);
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                row[i] = QVariant(qlonglong(sqlite3_column_int64(st, i)));
                break;
            case SQLITE_FLOAT:
                row[i] = QVariant(sqlite3_column_double(st, i));
                break;
            case SQLITE_NULL:
                row[i] = QVariant();
                break;
            // TEXT and BLOB values both land here and become strings, decoded as UTF-8 with the
            // byte length the engine reports.
            default:
                row[i] = QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                                    sqlite3_column_bytes(st, i)));
            }
        }
        result.rows.append(std::move(row));
    }
    return result;
}
