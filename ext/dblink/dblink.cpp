// The ODBC... calls over one connection per link (see dblink.h). A link handle is checked
// against the set of live links before use, so a stale or foreign slot gets a status, not a
// crash; no exception leaves a call.
#include "ext/dblink/dblink.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "ext/dblink/odbc_connection.h"
#include "ext/dblink/table_access.h"

namespace {

using dblink::OdbcConnection;
using dblink::Param;

constexpr int kDefaultErrorCapacity = 800;

struct Link {
  OdbcConnection connection;
};

std::mutex live_mutex;
std::set<Link *> live_links;

Link *liveLink(void **slot) {
  if (!slot || !*slot) return nullptr;
  std::lock_guard<std::mutex> lock(live_mutex);
  Link *link = static_cast<Link *>(*slot);
  return live_links.count(link) ? link : nullptr;
}

// A text argument: bounded by its length when that is above 1, ended at its NUL, without
// trailing blanks (callers pad names to a fixed width).
std::string textArg(const char *text, const int *length) {
  if (!text) return {};
  size_t limit = length && *length > 1 ? static_cast<size_t>(*length) : std::string::npos;
  std::string s(text, limit == std::string::npos ? std::strlen(text) : strnlen(text, limit));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<std::string> columnList(const char *list, const int *length) {
  std::vector<std::string> names;
  if (!list) return names;
  size_t limit = length && *length > 1 ? static_cast<size_t>(*length) : std::string::npos;
  for (size_t at = 0; at < limit && list[at];) {
    size_t end = at;
    while (end < limit && list[end]) ++end;
    int name_length = static_cast<int>(end - at);
    names.push_back(textArg(list + at, &name_length));
    at = end + 1;
  }
  return names;
}

void setError(char *error, const int *error_len, const std::string &text) {
  if (!error) return;
  size_t capacity = error_len && *error_len > 0 ? static_cast<size_t>(*error_len)
                                                : static_cast<size_t>(kDefaultErrorCapacity);
  size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

// The connection of the slot's link; nullptr (with the reason) when it has none.
OdbcConnection *connectionOf(void **slot, std::string *why) {
  Link *link = liveLink(slot);
  if (link && link->connection.connected()) return &link->connection;
  *why = "the database link is not connected to a data source";
  return nullptr;
}

// Runs `body`, which returns a status and may set `why`; an exception becomes a status too.
template <typename Body>
int guarded(Body body, char *error, const int *error_len) {
  std::string why;
  int status;
  try {
    status = body(&why);
  } catch (const std::bad_alloc &) {
    status = ODBC_OUT_OF_MEMORY;
    why = "out of memory";
  } catch (...) {
    status = ODBC_SOURCE_FAILURE;
    why = "an unexpected failure in the database link";
  }
  setError(error, error_len, status == 0 ? std::string() : why);
  return status;
}

std::string cellName(size_t i, const std::vector<std::string> &names) {
  return "row " + std::to_string(i / names.size() + 1) + " of column " + names[i % names.size()];
}

// Reads the columns of a table as text; the status of the read.
int readCells(void **slot, char *const *table, char *const *columns,
              std::vector<std::optional<std::string>> *cells, int *num_columns, std::string *why) {
  OdbcConnection *connection = connectionOf(slot, why);
  if (!connection) return ODBC_NOT_CONNECTED;
  std::vector<std::string> names = columnList(columns ? *columns : nullptr, nullptr);
  *num_columns = static_cast<int>(names.size());
  if (!table || !*table || names.empty())
    return *why = "a table and at least one column must be named", ODBC_BAD_ARGUMENT;
  std::string table_name = textArg(*table, nullptr);
  if (!dblink::readColumns(*connection, table_name, names, cells, why)) return ODBC_SOURCE_FAILURE;
  for (size_t i = 0; i < cells->size(); ++i) {
    if (!(*cells)[i]) {
      *why = cellName(i, names) + " of " + table_name + " is empty (NULL)";
      return ODBC_BAD_VALUE;
    }
  }
  return 0;
}

// The one write path of the three put calls.
int writeCells(void **slot, const char *table, const int *table_len,
               const std::vector<std::string> &names, const std::vector<Param> &cells,
               const int *fill_out, long *num_rows, std::string *why) {
  *num_rows = 0;
  OdbcConnection *connection = connectionOf(slot, why);
  if (!connection) return ODBC_NOT_CONNECTED;
  std::string table_name = textArg(table, table_len);
  if (table_name.empty() || names.empty())
    return *why = "a table and at least one column must be named", ODBC_BAD_ARGUMENT;
  if (cells.size() % names.size() != 0) {
    *why = std::to_string(cells.size()) + " values do not fill whole rows of " +
           std::to_string(names.size()) + " columns";
    return ODBC_BAD_ARGUMENT;
  }
  if (!dblink::writeColumns(*connection, table_name, names, cells, fill_out && *fill_out, num_rows,
                            why))
    return ODBC_SOURCE_FAILURE;
  return 0;
}

int toInt(long value) {
  return value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
}

}  // namespace

extern "C" {

int ODBCINIT(void **db) {
  if (!db) return 0;
  if (liveLink(db)) return 1;
  try {
    auto fresh = std::make_unique<Link>();
    std::lock_guard<std::mutex> lock(live_mutex);
    live_links.insert(fresh.get());
    *db = fresh.release();
    return 1;
  } catch (...) {
    return 0;
  }
}

void ODBCDSRC(void **db, const char *dsn, const int *dsn_len, const char *user, const int *user_len,
              const char *password, const int *password_len, int *status, char *error,
              const int *error_len) {
  *status = guarded(
      [&](std::string *why) {
        Link *link = liveLink(db);
        if (!link) return *why = "the database link is not ready", ODBC_NOT_CONNECTED;
        std::string source = textArg(dsn, dsn_len);
        if (source.empty()) return *why = "no data source was named", ODBC_BAD_ARGUMENT;
        std::string secret = textArg(password, password_len);
        bool ok = link->connection.connect(source, textArg(user, user_len), secret);
        explicit_bzero(secret.data(), secret.size());
        if (!ok)
          *why = "cannot connect to the data source " + source + ": " + link->connection.error();
        return ok ? 0 : ODBC_SOURCE_FAILURE;
      },
      error, error_len);
}

void ODBCGETD(void **db, double *values, const int *capacity, char *const *table,
              char *const *columns, int *num_read, int *num_available, int *num_columns,
              const char *, const int *, const char *, const int *, int *status, char *error,
              const int *error_len) {
  *num_read = 0;
  *num_available = 0;
  *num_columns = 0;
  *status = guarded(
      [&](std::string *why) {
        std::vector<std::optional<std::string>> cells;
        std::vector<std::string> names = columnList(columns ? *columns : nullptr, nullptr);
        int code = readCells(db, table, columns, &cells, num_columns, why);
        if (code != 0) return code;
        std::vector<double> numbers(cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
          const std::string &text = *cells[i];
          const char *end = text.data() + text.size();
          auto parsed = std::from_chars(text.data(), end, numbers[i]);
          if (parsed.ec != std::errc() || parsed.ptr != end || text.empty()) {
            *why = cellName(i, names) + " holds \"" + text + "\", which is not a number";
            return ODBC_BAD_VALUE;
          }
        }
        *num_available = toInt(static_cast<long>(numbers.size()));
        if (numbers.size() > static_cast<size_t>(std::max(*capacity, 0))) return 0;
        std::copy(numbers.begin(), numbers.end(), values);
        *num_read = *num_available;
        return 0;
      },
      error, error_len);
}

void ODBCGETS(void **db, char *names, const int *capacity, const int *width, char *const *table,
              char *const *columns, int *num_read, int *num_available, int *num_columns,
              const char *, const int *, const char *, const int *, int *status, char *error,
              const int *error_len) {
  *num_read = 0;
  *num_available = 0;
  *num_columns = 0;
  *status = guarded(
      [&](std::string *why) {
        if (*width < 1) return *why = "the name width must be positive", ODBC_BAD_ARGUMENT;
        std::vector<std::optional<std::string>> cells;
        std::vector<std::string> column_names = columnList(columns ? *columns : nullptr, nullptr);
        int code = readCells(db, table, columns, &cells, num_columns, why);
        if (code != 0) return code;
        for (size_t i = 0; i < cells.size(); ++i) {
          if (cells[i]->size() > static_cast<size_t>(*width)) {
            *why = cellName(i, column_names) + " is longer than " + std::to_string(*width) +
                   " characters: \"" + *cells[i] + "\"";
            return ODBC_BAD_VALUE;
          }
        }
        *num_available = toInt(static_cast<long>(cells.size()));
        if (cells.size() > static_cast<size_t>(std::max(*capacity, 0))) return 0;
        std::memset(names, 0, cells.size() * static_cast<size_t>(*width));
        for (size_t i = 0; i < cells.size(); ++i)
          std::memcpy(names + i * *width, cells[i]->data(), cells[i]->size());
        *num_read = *num_available;
        return 0;
      },
      error, error_len);
}

void ODBCPUTD(void **db, const double *values, const int *count, const char *table,
              const int *table_len, const char *columns, const int *columns_len, int *num_columns,
              int *num_written, const char *, const int *, const char *, const int *,
              const int *fill_out, int *status, char *error, const int *error_len) {
  *num_written = 0;
  *status = guarded(
      [&](std::string *why) {
        std::vector<std::string> names = columnList(columns, columns_len);
        *num_columns = static_cast<int>(names.size());
        std::vector<Param> cells(static_cast<size_t>(std::max(*count, 0)));
        for (size_t i = 0; i < cells.size(); ++i)
          cells[i] = {Param::Kind::kNumber, values[i], {}, 0};
        long rows = 0;
        int code = writeCells(db, table, table_len, names, cells, fill_out, &rows, why);
        *num_written = toInt(rows * static_cast<long>(names.size()));
        return code;
      },
      error, error_len);
}

void ODBCPUTS(void **db, const char *names, const int *count, const int *width, const char *table,
              const int *table_len, const char *columns, const int *columns_len, int *num_columns,
              int *num_written, const char *, const int *, const char *, const int *,
              const int *fill_out, int *status, char *error, const int *error_len) {
  *num_written = 0;
  *status = guarded(
      [&](std::string *why) {
        if (*width < 1) return *why = "the name width must be positive", ODBC_BAD_ARGUMENT;
        std::vector<std::string> column_names = columnList(columns, columns_len);
        *num_columns = static_cast<int>(column_names.size());
        std::vector<Param> cells(static_cast<size_t>(std::max(*count, 0)));
        for (size_t i = 0; i < cells.size(); ++i) {
          const char *cell = names + i * *width;
          cells[i] = {Param::Kind::kText, 0.0,
                      std::string(cell, strnlen(cell, static_cast<size_t>(*width))), 0};
        }
        long rows = 0;
        int code = writeCells(db, table, table_len, column_names, cells, fill_out, &rows, why);
        *num_written = toInt(rows * static_cast<long>(column_names.size()));
        return code;
      },
      error, error_len);
}

int ODBCPUT(void **db, const char *table, const int *table_len, const int *num_columns,
            const char *columns, const int *columns_len, const int *count, const int *kinds,
            const void *const *items, const int *fill_out, int *num_rows, int *num_written,
            char *error, const int *error_len) {
  *num_rows = 0;
  *num_written = 0;
  int status = guarded(
      [&](std::string *why) {
        std::vector<std::string> names = columnList(columns, columns_len);
        if (static_cast<int>(names.size()) != *num_columns) {
          *why = "the column list names " + std::to_string(names.size()) + " columns, not " +
                 std::to_string(*num_columns);
          return ODBC_BAD_ARGUMENT;
        }
        std::vector<Param> cells(static_cast<size_t>(std::max(*count, 0)));
        for (size_t i = 0; i < cells.size(); ++i) {
          if (kinds[i] == ODBC_ITEM_NUMBER)
            cells[i] = {Param::Kind::kNumber, *static_cast<const double *>(items[i]), {}, 0};
          else if (kinds[i] == ODBC_ITEM_TEXT)
            cells[i] = {Param::Kind::kText, 0.0, static_cast<const char *>(items[i]), 0};
          else
            return *why = "item " + std::to_string(i + 1) + " has an unknown kind",
                   ODBC_BAD_ARGUMENT;
        }
        long rows = 0;
        int code = writeCells(db, table, table_len, names, cells, fill_out, &rows, why);
        *num_rows = toInt(rows);
        *num_written = toInt(rows * static_cast<long>(names.size()));
        return code;
      },
      error, error_len);
  return status == 0 ? 1 : 0;
}

void ODBCEND(void **db) {
  Link *link = liveLink(db);
  if (!link) return;
  {
    std::lock_guard<std::mutex> lock(live_mutex);
    live_links.erase(link);
  }
  delete link;
  *db = nullptr;
}

}  // extern "C"
