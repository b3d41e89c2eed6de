/*
 * Feeds a script to the SQLite library one statement at a time and gathers the resulting rows as
 * text. A cursor runs through the UTF-8 text: a line that starts with a dot is taken as a tool
 * command, anything else is prepared, and the library's tail pointer gives the start of the next
 * statement. The prepared quote statement doubles as the mode switch, so rows read before it keep
 * their '|' form. A failure is reported to the running test and ends the loop, and the rows
 * gathered so far are still returned.
 */
#include "common/SqliteTool.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

namespace pivaro::testing {

QString RunSqliteTool(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    // Without the CREATE flag a mistyped path is an error instead of a new empty database.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString() << ": " << sqlite3_errmsg(db);
        // SQLite can hand out a handle even when opening fails, and it has to be closed all the
        // same.
        sqlite3_close(db);
        return QString();
    }
    QStringList rows;
    const QByteArray text = sql.toUtf8();
    const char* next = text.constData();
    // The tool's ".mode quote": every value as an SQL literal, so NULL and '' differ.
    sqlite3_stmt* quote = nullptr;
    while (*next) {
        while (*next == ' ' || *next == '\t' || *next == '\n' || *next == '\r')
            ++next;
        if (*next == '.') {
            const char* end = std::strchr(next, '\n');
            const QByteArray command(next, end ? end - next : static_cast<qsizetype>(std::strlen(next)));
            next = end ? end + 1 : next + command.size();
            if (command.trimmed() == ".mode quote" && !quote)
                sqlite3_prepare_v2(db, "SELECT quote(?)", -1, &quote, nullptr);
            else if (command.trimmed() != ".mode quote") {
                ADD_FAILURE() << "the stand-in for the sqlite3 tool knows no " << command.toStdString();
                break;
            }
            continue;
        }
        sqlite3_stmt* statement = nullptr;
        const char* rest = nullptr;
        if (sqlite3_prepare_v2(db, next, -1, &statement, &rest) != SQLITE_OK) {
            ADD_FAILURE() << "sqlite3 failed on: " << sql.toStdString() << "\n" << sqlite3_errmsg(db);
            break;
        }
        // Moved on before the null check below, or a trailing comment would be prepared again
        // without end.
        next = rest;
        if (!statement) // blanks or a comment after the last statement
            continue;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (!quote) {
                    columns.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
                    continue;
                }
                // Binding the value itself keeps its storage type: the integer 5 gives 5, the text
                // 5 gives '5'.
                sqlite3_bind_value(quote, 1, sqlite3_column_value(statement, i));
                sqlite3_step(quote);
                columns.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(quote, 0))));
                // A stepped statement refuses a new binding until it is reset; the text has been
                // copied by then.
                sqlite3_reset(quote);
            }
            rows.append(columns.join(quote ? QLatin1Char(',') : QLatin1Char('|')));
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) {
            ADD_FAILURE() << "sqlite3 failed on: " << sql.toStdString() << "\n" << sqlite3_errmsg(db);
            break;
        }
    }
    sqlite3_finalize(quote);
    sqlite3_close(db);
    return rows.join(QLatin1Char('\n')).trimmed();
}

} // namespace pivaro::testing
