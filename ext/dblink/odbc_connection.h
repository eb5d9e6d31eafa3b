// One connection to a data source through the ODBC driver manager (unixODBC): connecting,
// the catalog (tables, columns, primary keys), statements with bound parameters and
// transactions. This is the only file that uses the ODBC API; every failure leaves the driver's
// diagnostic text in error().
#ifndef EXT_DBLINK_ODBC_CONNECTION_H
#define EXT_DBLINK_ODBC_CONNECTION_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dblink {

// A value bound to a statement parameter: a number, a text or NULL. `sql_type` is the ODBC SQL
// type the driver converts a text to (the type of the column it is compared with or stored in);
// 0 means a character column.
struct Param {
  enum class Kind { kNumber, kText, kNull };
  Kind kind = Kind::kNull;
  double number = 0.0;
  std::string text;
  short sql_type = 0;
};

// A fetched row: each column as text, or nothing for NULL.
using Row = std::vector<std::optional<std::string>>;

struct TableName {
  std::string schema;  // empty where the data source has no schemas
  std::string name;
};

struct ColumnInfo {
  std::string name;
  short sql_type = 0;
};

class OdbcConnection {
 public:
  OdbcConnection() = default;
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection &) = delete;
  OdbcConnection &operator=(const OdbcConnection &) = delete;

  // Connects to the data source `dsn`; an empty user id or password is left to the data
  // source's own entry. The password is wiped from any diagnostic text.
  bool connect(const std::string &dsn, const std::string &user, const std::string &password);
  void disconnect();
  bool connected() const { return dbc_ != nullptr; }
  const std::string &error() const { return error_; }

  // The character that quotes identifiers (a blank when the driver has none).
  char identifierQuote();
  // The product name of the data source ("SQLite", "PostgreSQL").
  std::string productName();

  bool listTables(std::vector<TableName> *tables);
  bool listColumns(const TableName &table, std::vector<ColumnInfo> *columns);
  // The primary key's columns in key order; empty when the table has none.
  bool primaryKey(const TableName &table, std::vector<std::string> *columns);

  // Runs `sql` with `params` bound to its markers and fetches every row as text.
  bool query(const std::string &sql, const std::vector<Param> &params, std::vector<Row> *rows);
  // Runs a statement that returns no rows.
  bool execute(const std::string &sql, const std::vector<Param> &params);

  // Turns automatic commits off until commit() or rollback() ends the transaction.
  bool begin();
  bool commit();
  void rollback();

 private:
  // A new statement handle, freed with the returned holder; empty (and error() set) on failure.
  std::unique_ptr<void, void (*)(void *)> newStatement();

  void *env_ = nullptr;  // SQLHENV
  void *dbc_ = nullptr;  // SQLHDBC
  std::string error_;
};

}  // namespace dblink

#endif
