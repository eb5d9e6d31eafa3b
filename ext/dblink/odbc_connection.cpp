// The ODBC adapter (see odbc_connection.h).
#include "ext/dblink/odbc_connection.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace dblink {
namespace {

bool succeeded(SQLRETURN rc) {
  return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Every diagnostic record of `handle`, joined by "; ".
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string text;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {0};
    SQLCHAR message[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!succeeded(
            SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length)))
      break;
    if (!text.empty()) text += "; ";
    text += "[" + std::string(reinterpret_cast<char *>(state)) + "] " +
            reinterpret_cast<char *>(message);
  }
  return text.empty() ? "the data source gave no reason" : text;
}

// Reads column `column` of the current row as text, however long it is.
bool fetchText(SQLHSTMT stmt, SQLUSMALLINT column, std::optional<std::string> *value) {
  std::string text;
  char buffer[512];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!succeeded(rc)) return false;
    if (indicator == SQL_NULL_DATA) {
      value->reset();
      return true;
    }
    size_t got = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer)
                     ? sizeof buffer - 1
                     : static_cast<size_t>(indicator);
    text.append(buffer, got);
    if (rc == SQL_SUCCESS) break;
  }
  *value = std::move(text);
  return true;
}

}  // namespace

OdbcConnection::~OdbcConnection() {
  disconnect();
}

std::unique_ptr<void, void (*)(void *)> OdbcConnection::newStatement() {
  SQLHSTMT raw = SQL_NULL_HSTMT;
  if (!dbc_ || !succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &raw))) {
    error_ = dbc_ ? diagnostics(SQL_HANDLE_DBC, dbc_) : "not connected";
    raw = SQL_NULL_HSTMT;
  }
  return {raw, [](void *stmt) {
            if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
          }};
}

bool OdbcConnection::connect(const std::string &dsn, const std::string &user,
                             const std::string &password) {
  disconnect();
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) ||
      !succeeded(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                               reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
      !succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
    error_ = "the ODBC driver manager could not be started";
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
    return false;
  }
  auto text = [](const std::string &s) {
    return s.empty() ? nullptr : reinterpret_cast<SQLCHAR *>(const_cast<char *>(s.c_str()));
  };
  SQLRETURN rc = SQLConnect(dbc, text(dsn), SQL_NTS, text(user), SQL_NTS, text(password), SQL_NTS);
  if (!succeeded(rc)) {
    error_ = diagnostics(SQL_HANDLE_DBC, dbc);
    for (size_t at; !password.empty() && (at = error_.find(password)) != std::string::npos;)
      error_.replace(at, password.size(), "****");
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return false;
  }
  env_ = env;
  dbc_ = dbc;
  error_.clear();
  return true;
}

void OdbcConnection::disconnect() {
  if (dbc_) {
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = nullptr;
  }
  if (env_) {
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
    env_ = nullptr;
  }
}

char OdbcConnection::identifierQuote() {
  char quote[8] = {0};
  SQLSMALLINT length = 0;
  if (!dbc_ ||
      !succeeded(SQLGetInfo(dbc_, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)))
    return ' ';
  return quote[0] ? quote[0] : ' ';
}

std::string OdbcConnection::productName() {
  char name[256] = {0};
  SQLSMALLINT length = 0;
  if (!dbc_ || !succeeded(SQLGetInfo(dbc_, SQL_DBMS_NAME, name, sizeof name, &length))) return {};
  return name;
}

bool OdbcConnection::listTables(std::vector<TableName> *tables) {
  tables->clear();
  auto stmt = newStatement();
  SQLHSTMT raw = stmt.get();
  if (!raw) return false;
  if (!succeeded(SQLTables(raw, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0))) {
    error_ = diagnostics(SQL_HANDLE_STMT, raw);
    return false;
  }
  // Result columns: 1 catalog, 2 schema, 3 name, 4 type.
  while (succeeded(SQLFetch(raw))) {
    std::optional<std::string> schema, name, type;
    if (!fetchText(raw, 2, &schema) || !fetchText(raw, 3, &name) || !fetchText(raw, 4, &type)) {
      error_ = diagnostics(SQL_HANDLE_STMT, raw);
      return false;
    }
    if (name && type && (*type == "TABLE" || *type == "VIEW"))
      tables->push_back({schema.value_or(""), *name});
  }
  return true;
}

bool OdbcConnection::listColumns(const TableName &table, std::vector<ColumnInfo> *columns) {
  columns->clear();
  auto stmt = newStatement();
  SQLHSTMT raw = stmt.get();
  if (!raw) return false;
  auto text = [](const std::string &s) {
    return reinterpret_cast<SQLCHAR *>(const_cast<char *>(s.c_str()));
  };
  SQLRETURN rc =
      SQLColumns(raw, nullptr, 0, table.schema.empty() ? nullptr : text(table.schema),
                 table.schema.empty() ? 0 : SQL_NTS, text(table.name), SQL_NTS, nullptr, 0);
  if (!succeeded(rc)) {
    error_ = diagnostics(SQL_HANDLE_STMT, raw);
    return false;
  }
  // The table name is a search pattern here ('_' matches any character), so the columns of
  // other tables that match it are dropped. Result columns: 3 table name, 4 column name, 5 data
  // type.
  while (succeeded(SQLFetch(raw))) {
    std::optional<std::string> owner, name, type;
    if (!fetchText(raw, 3, &owner) || !fetchText(raw, 4, &name) || !fetchText(raw, 5, &type)) {
      error_ = diagnostics(SQL_HANDLE_STMT, raw);
      return false;
    }
    if (owner == table.name && name)
      columns->push_back({*name, static_cast<short>(type ? std::atoi(type->c_str()) : 0)});
  }
  return true;
}

bool OdbcConnection::primaryKey(const TableName &table, std::vector<std::string> *columns) {
  columns->clear();
  auto stmt = newStatement();
  SQLHSTMT raw = stmt.get();
  if (!raw) return false;
  auto text = [](const std::string &s) {
    return reinterpret_cast<SQLCHAR *>(const_cast<char *>(s.c_str()));
  };
  SQLRETURN rc =
      SQLPrimaryKeys(raw, nullptr, 0, table.schema.empty() ? nullptr : text(table.schema),
                     table.schema.empty() ? 0 : SQL_NTS, text(table.name), SQL_NTS);
  if (!succeeded(rc)) {
    error_ = diagnostics(SQL_HANDLE_STMT, raw);
    return false;
  }
  // Result columns: 4 column name, 5 position in the key.
  std::vector<std::pair<int, std::string>> keyed;
  while (succeeded(SQLFetch(raw))) {
    std::optional<std::string> name, sequence;
    if (!fetchText(raw, 4, &name) || !fetchText(raw, 5, &sequence)) {
      error_ = diagnostics(SQL_HANDLE_STMT, raw);
      return false;
    }
    if (name) keyed.emplace_back(sequence ? std::atoi(sequence->c_str()) : 0, *name);
  }
  std::sort(keyed.begin(), keyed.end());
  for (auto &key : keyed) columns->push_back(key.second);
  return true;
}

bool OdbcConnection::query(const std::string &sql, const std::vector<Param> &params,
                           std::vector<Row> *rows) {
  if (rows) rows->clear();
  auto stmt = newStatement();
  SQLHSTMT raw = stmt.get();
  if (!raw) return false;
  // The bound buffers must live until the statement has run.
  std::vector<SQLLEN> indicators(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const Param &p = params[i];
    SQLUSMALLINT number = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc;
    if (p.kind == Param::Kind::kNumber) {
      indicators[i] = 0;
      rc = SQLBindParameter(raw, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                            const_cast<double *>(&p.number), 0, &indicators[i]);
    } else {
      indicators[i] =
          p.kind == Param::Kind::kNull ? SQL_NULL_DATA : static_cast<SQLLEN>(p.text.size());
      SQLSMALLINT type = p.sql_type ? p.sql_type : SQL_VARCHAR;
      if (p.kind == Param::Kind::kNull && !p.sql_type) type = SQL_DOUBLE;
      rc = SQLBindParameter(
          raw, number, SQL_PARAM_INPUT, SQL_C_CHAR, type, p.text.size() ? p.text.size() : 1, 0,
          const_cast<char *>(p.text.c_str()), static_cast<SQLLEN>(p.text.size()), &indicators[i]);
    }
    if (!succeeded(rc)) {
      error_ = diagnostics(SQL_HANDLE_STMT, raw);
      return false;
    }
  }
  SQLRETURN rc =
      SQLExecDirect(raw, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql.c_str())), SQL_NTS);
  if (!succeeded(rc) && rc != SQL_NO_DATA) {
    error_ = diagnostics(SQL_HANDLE_STMT, raw);
    return false;
  }
  if (!rows) return true;
  SQLSMALLINT num_columns = 0;
  SQLNumResultCols(raw, &num_columns);
  for (;;) {
    rc = SQLFetch(raw);
    if (rc == SQL_NO_DATA) return true;
    if (!succeeded(rc)) break;
    Row row(static_cast<size_t>(num_columns));
    bool fetched = true;
    for (SQLSMALLINT j = 0; j < num_columns && fetched; ++j)
      fetched = fetchText(raw, static_cast<SQLUSMALLINT>(j + 1), &row[j]);
    if (!fetched) break;
    rows->push_back(std::move(row));
  }
  error_ = diagnostics(SQL_HANDLE_STMT, raw);
  return false;
}

bool OdbcConnection::execute(const std::string &sql, const std::vector<Param> &params) {
  return query(sql, params, nullptr);
}

bool OdbcConnection::begin() {
  if (dbc_ && succeeded(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    return true;
  error_ = dbc_ ? diagnostics(SQL_HANDLE_DBC, dbc_) : "not connected";
  return false;
}

bool OdbcConnection::commit() {
  bool ok = dbc_ && succeeded(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT));
  if (!ok) {
    error_ = dbc_ ? diagnostics(SQL_HANDLE_DBC, dbc_) : "not connected";
    rollback();
    return false;
  }
  SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return true;
}

void OdbcConnection::rollback() {
  if (!dbc_) return;
  SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
  SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
}

}  // namespace dblink
