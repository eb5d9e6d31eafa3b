// Database export (see db_export.h).
//
// Every object's values or member names are gathered first and checked for a common length;
// only then is the table written, all columns in one call of the link, row by row in the order
// of the objects' columns.
#include "engine/datalinks/db_export.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/datalinks/link_support.h"
#include "engine/io/value_export.h"
#include "engine/language/db_connection.h"
#include "ext/dblink/dblink.h"

namespace {

const int kToNul = 1;
constexpr size_t kLengthListColumn = 60;  // the list of message 143 ends after passing it
// Caps what the trace shows of the name list and of the column list at ten characters each.
constexpr size_t kTraceListChars = 10;

// Chooses the message number for showMessage. A table that is too small has no case of its own and
// falls to 105.
int32_t messageOf(int32_t status) {
  switch (status) {
    case kDbExportUnknownName:
      return 126;
    case kDbExportNoMemory:
      return 0;
    case kDbExportDbError:
      return 38;
    case kDbExportNoDuals:
      return 140;
    case kDbExportSubstituted:
      return 141;
    case kDbExportTooManyIdx:
      return 142;
    case kDbExportLengths:
      return 143;
    case kDbExportNoRanges:
      return 184;
    default:
      return 105;
  }
}

// The default covers the unknown name and would also turn kNone into a fault, so call this only
// after a fault has been found, as gather() does.
int32_t statusOf(ValueFault fault) {
  switch (fault) {
    case ValueFault::kNoMemory:
      return kDbExportNoMemory;
    case ValueFault::kNoDuals:
      return kDbExportNoDuals;
    case ValueFault::kNoRanges:
      return kDbExportNoRanges;
    case ValueFault::kSubstituted:
      return kDbExportSubstituted;
    case ValueFault::kTooManyIndices:
      return kDbExportTooManyIdx;
    default:
      return kDbExportUnknownName;
  }
}

// The texts of a list of NUL-ended texts, the list ended by an empty one after `count` texts.
std::vector<std::string> splitList(const char *list, size_t count) {
  std::vector<std::string> texts;
  // An empty text ends the list even before `count` is reached, so an empty name hides those after
  // it. Passing SIZE_MAX leaves the empty text as the only end.
  for (size_t k = 0; k < count && *list != '\0'; ++k) {
    texts.emplace_back(list);
    list += texts.back().size() + 1;
  }
  return texts;
}

// One object of the link: its values, or the columns of a set's member names.
struct ObjectData {
  // Upper-cased by gather(), and empty for a special value.
  std::string name;
  bool is_set = false;
  std::vector<double> values;
  // Indexed by column, then by row. length() reads the first column, so a set must have at least
  // one, and write() relies on the others being as long.
  std::vector<std::vector<std::string>> member_columns;
  size_t length() const { return is_set ? member_columns.front().size() : values.size(); }
};

class DbExport {
 public:
  DbExport(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}

  // Stops at the first object that fails, leaving its name (or the list of names, for unequal
  // lengths) as the message text. `kinds` must have an entry for each name.
  int32_t gather(const std::vector<std::string> &names, const std::vector<int32_t> &kinds,
                 const int32_t *index_values);
  // A special value is a single number, so it is exported as one row of one column.
  void gatherSpecial(int32_t code) {
    objects_.push_back({"", false, {specialValue(tpo_, code)}, {}});
  }
  // The first object speaks for all of them, because gather() refuses an object whose length
  // differs from the first.
  size_t rowsNeeded() const { return objects_.empty() ? 0 : objects_.front().length(); }
  size_t columnCount() const;
  // Writes the rows; a status, and the rows the table took.
  int32_t write(const std::string &table, const std::vector<std::string> &columns,
                int32_t *rows_written);

 private:
  int32_t lengthFault();

  WORKAREA *work_;
  TPOTYPE *tpo_;
  std::vector<ObjectData> objects_;
};

int32_t DbExport::gather(const std::vector<std::string> &names, const std::vector<int32_t> &kinds,
                         const int32_t *index_values) {
  for (size_t k = 0; k < names.size(); ++k) {
    ObjectData object{upperCased(names[k]), false, {}, {}};
    if (kinds[k] == kLinkSet) {
      int32_t symbol = 0;
      int32_t g = 0;
      // The lookup yields the kind of symbol as well as its number; the number is used as a set's
      // only after the kind has been confirmed.
      FNDSYM(work_, tpo_, object.name.c_str(), &symbol, &g);
      if (symbol != kSymSet) {
        setMessageText2(tpo_, object.name);
        return kDbExportUnknownName;
      }
      object.is_set = true;
      object.member_columns = setMemberColumns(work_, tpo_, g);
    } else {
      const ValueFault fault =
          gatherObjectValues(work_, tpo_, object.name, kinds[k], index_values, &object.values);
      if (fault != ValueFault::kNone) {
        setMessageText2(tpo_, object.name);
        return statusOf(fault);
      }
    }
    // The object is stored before the lengths are compared, so that lengthFault() can list the one
    // that differs. With lengths 5, 5 and 4, the third name ends the list.
    objects_.push_back(std::move(object));
    if (objects_.back().length() != objects_.front().length()) return lengthFault();
  }
  return kDbExportDone;
}

// The objects' names, each followed by two blanks, up to the name that passes column 60.
int32_t DbExport::lengthFault() {
  std::string list;
  for (const ObjectData &object : objects_) {
    list += object.name + "  ";
    // Tested after the name is added, so the list may run past 60. Names of 20 characters take 22
    // each, and the list stops at 66 with the third.
    if (list.size() > kLengthListColumn) break;
  }
  setMessageText2(tpo_, list);
  return kDbExportLengths;
}

size_t DbExport::columnCount() const {
  size_t count = 0;
  for (const ObjectData &object : objects_) {
    // A set takes one table column per member column: a set with two of them beside one attribute
    // makes 3.
    count += object.is_set ? object.member_columns.size() : 1;
  }
  return count;
}

int32_t DbExport::write(const std::string &table, const std::vector<std::string> &columns,
                        int32_t *rows_written) {
  const size_t rows = rowsNeeded();
  const size_t width = columnCount();
  // Too few column names are refused before anything is sent; surplus names are ignored, as only
  // the first `width` are passed on.
  if (columns.size() < width) {
    setMessageText2(tpo_, "The output link names " + std::to_string(columns.size()) +
                              " columns for " + std::to_string(width) + " values per row.");
    return kDbExportDbError;
  }
  std::string column_list;
  for (size_t c = 0; c < width; ++c) column_list += columns[c] + '\0';
  // The extra NUL forms the empty text that ends the list.
  column_list += '\0';
  std::vector<int> kinds;
  std::vector<const void *> items;
  // The items must follow the order of the column names within each row. For an attribute and a
  // set with two member columns, row 0 gives the number and two texts, then row 1 follows; 4 rows
  // make 12 items.
  for (size_t j = 0; j < rows; ++j) {
    for (const ObjectData &object : objects_) {
      if (!object.is_set) {
        kinds.push_back(ODBC_ITEM_NUMBER);
        // The items are addresses into objects_, not copies, so objects_ must not change until
        // ODBCPUT has returned.
        items.push_back(&object.values[j]);
        continue;
      }
      for (const std::vector<std::string> &column : object.member_columns) {
        kinds.push_back(ODBC_ITEM_TEXT);
        items.push_back(column[j].c_str());
      }
    }
  }
  const auto num_columns = static_cast<int>(width);
  const auto count = static_cast<int>(items.size());
  const int fill_out = tpo_->FILOUT;
  const int error_length = kMsgTextLen;
  char error[kMsgTextLen] = {};
  int num_rows = 0;
  int num_written = 0;
  const int ok = ODBCPUT(&tpo_->DBLINK, table.c_str(), &kToNul, &num_columns, column_list.c_str(),
                         &kToNul, &count, kinds.data(), items.data(), &fill_out, &num_rows,
                         &num_written, error, &error_length);
  if (ok == 0) {
    // The length is bounded by the buffer, so an error text that fills it without a NUL is not
    // read past its end.
    setMessageText2(tpo_, std::string_view(error, strnlen(error, sizeof error)));
    return kDbExportDbError;
  }
  *rows_written = num_rows;
  return kDbExportDone;
}

// Reads the character just past each given length, so both names must be readable there; a
// NUL-ended name shows code 0.
void traceArguments(TPOTYPE *tpo, int32_t n, const char *dsn, int32_t dsn_length, const char *table,
                    int32_t table_length, const char *names, const char *columns) {
  // Without the cast, a character above 127 could show as a negative code where char is signed.
  const auto code = [](char c) { return rightAligned(static_cast<unsigned char>(c), 12); };
  linkLine(tpo, " ENTER ODBCEXP, NPAIRS=" + rightAligned(n, 12));
  linkLine(tpo, " KODBC=" + std::string(dsn, static_cast<size_t>(dsn_length)));
  linkLine(tpo, " ICHAR(KODBC(LENODBC+1)):" + code(dsn[dsn_length]));
  linkLine(tpo, " KTABLE=" + std::string(table, static_cast<size_t>(table_length)));
  linkLine(tpo, " ICHAR(KTABLE(LENTAB+1)):" + code(table[table_length]));
  // The lists' first characters, their separating NULs shown as blanks.
  const auto head = [](const char *list) {
    std::string text;
    // Stops at ten characters or at an empty text, which is a NUL in first place or right after
    // another NUL. The texts "AB" and "C" show as "AB C" and a blank.
    for (size_t i = 0; i < kTraceListChars && !(list[i] == '\0' && (i == 0 || list[i - 1] == '\0'));
         ++i) {
      text += list[i] == '\0' ? ' ' : list[i];
    }
    return text;
  };
  linkLine(tpo, " KATTR=" + head(names));
  linkLine(tpo, " KCOL=" + head(columns));
}

}  // namespace

void ODBCSUMRY(TPOTYPE *tpo, const std::string &dsn, const std::string &table,
               const std::vector<std::string> &columns, size_t rows_needed,
               int64_t rows_per_column) {
  linkLine(tpo, "    Export Summary Report");
  linkLine(tpo, "    ---------------------");
  linkLine(tpo, "    Transfer Method:       ODBC BASED");
  linkLine(tpo, "    ODBC Data Source:      " + dsn);
  linkLine(tpo, "    Data Table Name:       " + table);
  linkLine(tpo, "    Columns Specified:        " +
                    rightAligned(static_cast<int64_t>(columns.size()), 7));
  for (const std::string &column : columns) linkLine(tpo, "       " + column);
  linkLine(tpo,
           "    TARPO Column Length:      " + rightAligned(static_cast<int64_t>(rows_needed), 7));
  linkLine(tpo, "    Database Column Length:   " + rightAligned(rows_per_column, 7));
  linkLine(tpo, "");
}

namespace {

// Connects, gathers, writes, reports and only then compares the row counts. A failure while
// gathering therefore leaves the table unwritten.
int32_t exportObjects(WORKAREA *work, TPOTYPE *tpo, int32_t n, const std::string &dsn,
                      const std::string &table, const char *names, const char *columns,
                      int32_t kind_blk, const int32_t *index_values) {
  // Holds a connection status first and export statuses later; the two sets of codes must not be
  // mixed.
  int32_t status = kOdbcConnected;
  const auto dsn_length = static_cast<int32_t>(dsn.size());
  OPENODBC(work, tpo, dsn.data(), &dsn_length, &status);
  if (status != kOdbcConnected) return kDbExportDbError;
  DbExport exporter(work, tpo);
  const size_t num_objects = n > 0 ? static_cast<size_t>(n) : 1;
  std::vector<std::string> column_names = splitList(columns, SIZE_MAX);
  // Only -4 to -1 name special values; 0 and anything below -4 are answered as an unknown name,
  // with the message text emptied.
  if (n >= -4 && n <= -1) {
    exporter.gatherSpecial(n);
  } else if (n < 1) {
    setMessageText2(tpo, "");
    return kDbExportUnknownName;
  } else {
    std::vector<int32_t> kinds(num_objects, 0);
    // Without a kind block every object keeps kind 0. Block entries count from 1, hence the shift.
    for (size_t k = 0; k < num_objects && kind_blk != 0; ++k) {
      kinds[k] = blockIntAt(work, tpo, kind_blk, static_cast<int64_t>(k) + 1);
    }
    status = exporter.gather(splitList(names, num_objects), kinds, index_values);
    if (status != kDbExportDone) return status;
  }
  const size_t needed = exporter.rowsNeeded();
  int32_t written = 0;
  // With no rows the link is not called, no summary is printed and the export counts as done.
  if (needed > 0) {
    status = exporter.write(table, column_names, &written);
    if (status != kDbExportDone) return status;
  }
  // The summary lists only the columns used: 5 names for 3 columns are cut to 3. Taking the
  // smaller count keeps resize() from adding blank names.
  column_names.resize(std::min(column_names.size(), exporter.columnCount()));
  if (tpo->TERSEO == 0 && needed > 0) {
    // Printed before the shortfall is tested, so the report shows both lengths even when the table
    // proves too small.
    ODBCSUMRY(tpo, dsn, table, column_names, needed, written);
  }
  if (static_cast<size_t>(written) < needed) {
    setMessageText2(tpo, table);
    // If the table took 8 of 10 rows, the message numbers are 8 and 10.
    tpo->MSGINT[1] = written;
    tpo->MSGINT[2] = static_cast<int32_t>(needed);
    return kDbExportTableTooSmall;
  }
  return kDbExportDone;
}

}  // namespace

// The status is returned whether or not a message is shown. CODBCPUT's path passes 0 for
// show_messages and hands the status on unchanged, so the kDbExport numbers are also statuses of
// the @ODBC statement.
void ODBCEXP(WORKAREA *work, TPOTYPE *tpo, const int32_t *n, const char *dsn,
             const int32_t *dsn_length, const char *table, const int32_t *table_length,
             const char *names, const char *columns, const int32_t *kind_blk,
             const int32_t *show_messages, const int32_t *index_values, int32_t *status) {
  if (tpo->TRACELVL >= 5) {
    traceArguments(tpo, *n, dsn, *dsn_length, table, *table_length, names, columns);
  }
  *status = exportObjects(work, tpo, *n, std::string(dsn, static_cast<size_t>(*dsn_length)),
                          std::string(table, static_cast<size_t>(*table_length)), names, columns,
                          *kind_blk, index_values);
  if (*status != kDbExportDone && *show_messages != 0) showMessage(tpo, messageOf(*status));
}
