// Column reads and writes over the catalog-checked names of a table (see table_access.h).
#include "ext/dblink/table_access.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace dblink {
namespace {

// A table and columns as the catalog names them, with the key that orders its rows.
struct Target {
  std::string table_sql;  // the quoted, schema-qualified table name
  // These two run in parallel in the order the caller named the columns, so column_types[j]
  // belongs to column_sql[j] and to cell j of each row read or written.
  std::vector<std::string> column_sql;
  std::vector<short> column_types;
  // Also a parallel pair, in key order. For an SQLite table without a primary key both hold one
  // entry, the unquoted rowid.
  std::vector<std::string> key_sql;
  std::vector<short> key_types;
  // Taken from the product name; it allows the rowid fallback and the printf form of real numbers.
  bool sqlite = false;
};

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts matter too: tolower is undefined for a negative char.
bool equalNoCase(const std::string &a, const std::string &b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool isPlainName(const std::string &name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// The name quoted for SQL: the quote character doubled inside. A driver without a quote
// character gets only plain names.
bool quoteName(const std::string &name, char quote, std::string *sql, std::string *why) {
  // A blank is how identifierQuote() reports a driver without quoting, so a name such as "unit
  // price" has to be refused here while UNIT_PRICE passes as it is.
  if (quote == ' ') {
    if (!isPlainName(name)) {
      *why = "the data source cannot quote the name \"" + name + "\"";
      return false;
    }
    *sql = name;
    return true;
  }
  *sql = quote;
  // Doubling keeps a quote character in the name from ending the identifier: with the quote ", the
  // name a"b becomes "a""b".
  for (char c : name) {
    if (c == quote) sql->push_back(quote);
    sql->push_back(c);
  }
  sql->push_back(quote);
  return true;
}

// The index of the one name in `names` that is `wanted` exactly, else the one that matches it
// ignoring case; -1 with the reason when there is none or several.
template <typename Item, typename NameOf>
int matchName(const std::vector<Item> &items, NameOf name_of, const std::string &wanted,
              const std::string &what, std::string *why) {
  // An exact match wins even when several names fold to the same text. With the items Rate and
  // RATE, "RATE" gives index 1, while "rate" matches both only by folding and gives -1.
  int exact = -1, folded = -1, num_folded = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (name_of(items[i]) == wanted && exact < 0) exact = static_cast<int>(i);
    if (equalNoCase(name_of(items[i]), wanted)) folded = static_cast<int>(i), ++num_folded;
  }
  if (exact >= 0) return exact;
  if (num_folded == 1) return folded;
  *why = num_folded > 1 ? "several " + what + "s are named \"" + wanted + "\" apart from case"
                        : "there is no " + what + " named \"" + wanted + "\"";
  return -1;
}

// The cast keeps the bytes of UTF-8 letters, 0x80 and up, from being negative and so counting as
// control characters.
bool hasControlCharacter(const std::string &name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Fills `target` by appending, so it must come in empty, and so must `why`: any text already in it
// is read as a refusal after the name checks. No SQL is built from the caller's spelling; from the
// match onwards only catalog names are used.
bool resolve(OdbcConnection &connection, const std::string &table,
             const std::vector<std::string> &columns, Target *target, std::string *why) {
  if (columns.empty()) {
    *why = "no column was named";
    return false;
  }
  // The names are checked before the catalog is asked, so a bad one costs no round trip. When both
  // a column and the table are bad, the table's message replaces the column's.
  for (const std::string &name : columns)
    if (name.empty() || hasControlCharacter(name)) *why = "a column name is empty or unprintable";
  if (table.empty() || hasControlCharacter(table)) *why = "the table name is empty or unprintable";
  if (!why->empty()) return false;

  std::vector<TableName> tables;
  std::vector<ColumnInfo> infos;
  std::vector<std::string> key;
  if (!connection.listTables(&tables)) return *why = connection.error(), false;
  int t = matchName(
      tables, [](const TableName &n) { return n.name; }, table, "table", why);
  if (t < 0) return false;
  // A reference into `tables`, which must therefore stay unchanged until the end of the function.
  const TableName &found = tables[t];
  if (!connection.listColumns(found, &infos) || !connection.primaryKey(found, &key))
    return *why = connection.error(), false;

  char quote = connection.identifierQuote();
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  target->sqlite = connection.productName().rfind("SQLite", 0) == 0;
  std::string schema, name;
  if (!quoteName(found.name, quote, &name, why)) return false;
  // Without a schema the string stays empty and the name stands alone; with the quote ", the
  // schema public and the table rates give "public"."rates".
  if (!found.schema.empty() && !quoteName(found.schema, quote, &schema, why)) return false;
  target->table_sql = schema.empty() ? name : schema + "." + name;

  auto column_name = [](const ColumnInfo &info) { return info.name; };
  for (const std::string &wanted : columns) {
    int c = matchName(infos, column_name, wanted, "column of " + found.name, why);
    if (c < 0 || !quoteName(infos[c].name, quote, &name, why)) return false;
    target->column_sql.push_back(name);
    target->column_types.push_back(infos[c].sql_type);
  }
  // The key columns are looked up among the table's columns for their types, which primaryKey()
  // does not return; the types are needed when key values are bound in an update.
  for (const std::string &k : key) {
    int c = matchName(infos, column_name, k, "column of " + found.name, why);
    if (c < 0 || !quoteName(k, quote, &name, why)) return false;
    target->key_sql.push_back(name);
    target->key_types.push_back(infos[c].sql_type);
  }
  if (target->key_sql.empty() && target->sqlite) {
    // Every ordinary SQLite table has a rowid, and it names it only unquoted: a quoted "rowid"
    // that names no column would be read as a text constant.
    target->key_sql.push_back("rowid");
    target->key_types.push_back(4);  // SQL_INTEGER
  }
  if (target->key_sql.empty()) {
    *why = "the table " + found.name + " has no primary key to order its rows by";
    return false;
  }
  return true;
}

// SQL_NUMERIC, SQL_DECIMAL, SQL_FLOAT, SQL_REAL and SQL_DOUBLE.
bool isFloatingType(short sql_type) {
  // Integer and character types stay out, so that a code such as "007" in a text column is not
  // rewritten as 7.
  return sql_type == 2 || sql_type == 3 || (sql_type >= 6 && sql_type <= 8);
}

// A number as its shortest exact text, so that every data source gives the same text for the
// same value ("30" where one writes "30.0"); a text that is no number stays as it is.
std::string shortestForm(const std::string &text) {
  double value = 0;
  const char *end = text.data() + text.size();
  // from_chars ignores the locale and reports where it stopped. Requiring the end of the text
  // leaves "12 kg" alone, and a value out of range, such as "1e999", fails and stays as it is.
  auto parsed = std::from_chars(text.data(), end, value);
  if (parsed.ec != std::errc() || parsed.ptr != end || text.empty()) return text;
  // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of room.
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string joined(const std::vector<std::string> &parts, const std::string &separator,
                   const std::string &suffix = "") {
  std::string text;
  // The suffix follows each part, the separator only stands between them: a and b with " AND " and
  // " = ?" give "a = ? AND b = ?".
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? separator : "") + parts[i] + suffix;
  return text;
}

// Reading and writing share this clause, which is what makes row i of one call the same row as row
// i of another.
std::string orderBy(const Target &target) {
  return " ORDER BY " + joined(target.key_sql, ", ");
}

// Updates or inserts the rows of values; see the top of table_access.h.
bool writeRows(OdbcConnection &connection, const Target &target, const std::vector<Param> &cells,
               bool fill_out, long *num_rows, std::string *why) {
  // At least 1, since resolve() refuses an empty column list; the division below relies on it. Six
  // cells over two columns are three rows.
  size_t width = target.column_sql.size();
  size_t needed = cells.size() / width;
  std::vector<Row> keys;
  // All keys are fetched before the first update, so the pairing of rows with values is settled
  // before anything changes.
  if (!connection.query(
          "SELECT " + joined(target.key_sql, ", ") + " FROM " + target.table_sql + orderBy(target),
          {}, &keys))
    return *why = connection.error(), false;
  // An empty table has no rows to pair with or to blank, so `fill_out` plays no part here.
  if (keys.empty()) {
    std::vector<std::string> markers(width, "?");
    std::string sql = "INSERT INTO " + target.table_sql + " (" + joined(target.column_sql, ", ") +
                      ") VALUES (" + joined(markers, ", ") + ")";
    for (size_t i = 0; i < needed; ++i) {
      std::vector<Param> row(cells.begin() + i * width, cells.begin() + (i + 1) * width);
      if (!connection.execute(sql, row)) return *why = connection.error(), false;
    }
    *num_rows = static_cast<long>(needed);
    return true;
  }
  // The markers of SET come before those of WHERE, so the parameters must be the row's values
  // followed by its key.
  std::string where = " WHERE " + joined(target.key_sql, " AND ", " = ?");
  std::string update =
      "UPDATE " + target.table_sql + " SET " + joined(target.column_sql, ", ", " = ?") + where;
  // NULL is written into the statement itself, which leaves only the key's markers to bind.
  std::string blank =
      "UPDATE " + target.table_sql + " SET " + joined(target.column_sql, ", ", " = NULL") + where;
  // With 5 rows in the table and 3 rows of values, this is 5 with `fill_out` (3 updates, then 2
  // blanked rows) and 3 without. With 2 rows in the table it is 2 either way.
  size_t last = fill_out ? keys.size() : std::min(keys.size(), needed);
  for (size_t i = 0; i < last; ++i) {
    std::vector<Param> params;
    if (i < needed) params.assign(cells.begin() + i * width, cells.begin() + (i + 1) * width);
    for (size_t k = 0; k < keys[i].size(); ++k) {
      // In SQL a comparison with NULL is never true, so the update would match no row and the
      // value would be lost silently.
      if (!keys[i][k]) return *why = "a row of the table has no key value", false;
      // The key was fetched as text; the column's type tells the driver what to convert it back to
      // for the comparison.
      params.push_back({Param::Kind::kText, 0.0, *keys[i][k], target.key_types[k]});
    }
    if (!connection.execute(i < needed ? update : blank, params))
      return *why = connection.error(), false;
  }
  *num_rows = static_cast<long>(std::min(keys.size(), needed));
  // Blanked rows are not counted: 5 rows in the table and 3 rows of values report 3.
  return true;
}

}  // namespace

bool readColumns(OdbcConnection &connection, const std::string &table,
                 const std::vector<std::string> &columns,
                 std::vector<std::optional<std::string>> *cells, std::string *why) {
  Target target;
  if (!resolve(connection, table, columns, &target, why)) return false;
  std::vector<std::string> selected = target.column_sql;
  // typeof looks at the stored value and not at the declared type, so integers, texts and NULLs in
  // the same column pass through unchanged.
  if (target.sqlite) {
    // SQLite's driver gives real numbers to 15 digits; its printf gives all of them.
    for (std::string &c : selected)
      c = "CASE WHEN typeof(" + c + ") = 'real' THEN printf('%!.20g', " + c + ") ELSE " + c +
          " END";
  }
  std::vector<Row> rows;
  if (!connection.query(
          "SELECT " + joined(selected, ", ") + " FROM " + target.table_sql + orderBy(target), {},
          &rows)) {
    *why = connection.error();
    return false;
  }
  // Cleared only once the query has succeeded, so a failed read leaves the caller's cells as they
  // were.
  cells->clear();
  for (Row &row : rows) {
    for (size_t j = 0; j < row.size(); ++j) {
      // The long digits from printf become short again here: a text such as 0.10000000000000000555
      // turns into 0.1. NULL stays empty.
      if (row[j] && isFloatingType(target.column_types[j])) *row[j] = shortestForm(*row[j]);
      cells->push_back(std::move(row[j]));
    }
  }
  return true;
}

bool writeColumns(OdbcConnection &connection, const std::string &table,
                  const std::vector<std::string> &columns, const std::vector<Param> &cells,
                  bool fill_out, long *num_rows, std::string *why) {
  *num_rows = 0;
  Target target;
  // Names are resolved before the transaction begins, so a refusal has nothing to roll back.
  if (!resolve(connection, table, columns, &target, why)) return false;
  std::vector<Param> typed = cells;
  // The remainder gives the cell's column: with two columns, cell 5 is column 1 of row 2. NULLs
  // get the type as well as texts.
  for (size_t i = 0; i < typed.size(); ++i)
    if (typed[i].kind != Param::Kind::kNumber)
      typed[i].sql_type = target.column_types[i % columns.size()];
  // A local count, so that *num_rows stays 0 unless the commit succeeds.
  long rows = 0;
  if (!connection.begin()) return *why = connection.error(), false;
  if (!writeRows(connection, target, typed, fill_out, &rows, why)) {
    connection.rollback();
    return false;
  }
  if (!connection.commit()) return *why = connection.error(), false;
  *num_rows = rows;
  return true;
}

}  // namespace dblink
