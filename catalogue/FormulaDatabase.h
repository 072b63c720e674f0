#pragma once
#include <QString>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

// The rows of one statement, read completely before the next statement runs.
class QueryResult {
public:
    QStringList columns;
    QVector<QVector<QVariant>> rows;

    int rowCount() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
    // Column by name (case-insensitive); an unknown column throws CalcError.
    QVariant value(int row, const QString &column) const;
    QString text(int row, const QString &column) const;
};

// The enciphered read-only catalogue. Every statement binds its values as parameters.
class FormulaDatabase {
public:
    FormulaDatabase() = default;
    ~FormulaDatabase();
    FormulaDatabase(const FormulaDatabase &) = delete;
    FormulaDatabase &operator=(const FormulaDatabase &) = delete;

    // Opens with the page key (a passphrase, or a raw key as x'<64 hex digits>'); throws
    // CalcError with the engine's message when the file cannot be opened or read under that key.
    void open(const QString &path, const QByteArray &key);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs one statement with positional parameters (?). Throws CalcError on failure.
    QueryResult query(const QString &sql, const QVariantList &params = {}) const;

private:
    sqlite3 *m_db = nullptr;
    // Prepared statements by text: a calculation runs the same few statements on every key.
    mutable QHash<QString, struct sqlite3_stmt *> m_statements;
};

// The raw page key of the delivered catalogue, derived from the build's password when the
// program was built, so opening it stretches no passphrase.
QByteArray catalogueKey();
