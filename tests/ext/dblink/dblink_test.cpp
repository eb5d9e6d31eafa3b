// The database link against real data sources through their ODBC drivers: SQLite (through
// sqliteodbc) and a PostgreSQL server of the test's own. Every case runs on both and expects the
// same values from both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ext/dblink/dblink.h"
#include "tests/ext/dblink/test_data_source.h"

namespace {

using zktest::DataSourceKind;

// Runs the link's C calls against a data source that is made afresh for each case, then checks the
// outcome through the link and also through the source's own connection. The fixture fills a
// three-row table, opens `db_`, and offers helpers that pack vectors into the pointer-and-length
// arguments of the interface and return the status. The order is fixed: start the source, then
// ODBCINIT, then ODBCDSRC, and after that reads and writes. The calls report into the shared
// `error_`, so a test looks at that text right after the call it belongs to.
constexpr int kErrorLength = 800;
// Both the distance between text cells and the limit on a text's length; the 70-character label
// below is chosen to exceed it.
constexpr int kWidth = 64;
// A named object rather than a literal because the calls take their lengths by address.
const int kToNul = 1;  // a text length that means "up to the NUL"

// "A\0B\0\0": the form of a column list.
std::string columnList(const std::vector<std::string> &names) {
  // The NULs count towards the string's length, so `data()` carries them: {"cap", "cost"} gives 3
  // + 1 + 4 + 1 + 1 = 10 characters. No names at all gives a lone NUL.
  std::string list;
  for (const std::string &name : names) list += name + '\0';
  return list + '\0';
}

// GoogleTest builds a new fixture for each case and destroys it after TearDown, so the link is
// closed before the destructor of `source_` stops the server and deletes the files.
class DbLinkTest : public ::testing::TestWithParam<DataSourceKind> {
 protected:
  void SetUp() override {
    // A non-empty reason skips the case: GTEST_SKIP returns from here and the test body does not
    // run.
    std::string skip = source_.start(GetParam());
    if (!skip.empty()) GTEST_SKIP() << "PostgreSQL cases skipped: " << skip;
    // Rows stored out of key order, so that a read without an order shows.
    source_.exec(
        "CREATE TABLE plants (id INTEGER PRIMARY KEY, name VARCHAR(100), "
        "cap DOUBLE PRECISION, cost DOUBLE PRECISION)");
    source_.exec("INSERT INTO plants VALUES (3, 'East', 30, 0.5)");
    source_.exec("INSERT INTO plants VALUES (1, 'North', 10.5, 0.25)");
    source_.exec("INSERT INTO plants VALUES (2, 'South', 20, 1.125)");
    ASSERT_NE(ODBCINIT(&db_), 0);
    // Starts at a value that is not success, so a call that left the status unset could not pass
    // for a good one.
    int status = -1;
    ODBCDSRC(&db_, source_.dsn(), &kToNul, "", &kToNul, "", &kToNul, &status, error_,
             &kErrorLength);
    ASSERT_EQ(status, 0) << error_;
  }
  // Runs even when SetUp skipped or failed, so `db_` may still be null here; the double ODBCEND in
  // ConnectionFailuresGiveAReason covers that case.
  void TearDown() override { ODBCEND(&db_); }

  // ODBCGETD with room for `capacity` values; the status, the values read and the count there.
  int getd(const std::string &table, const std::vector<std::string> &columns,
           std::vector<double> *values, int capacity = 64, int *available = nullptr) {
    // The reads take the address of a `char *` for the table and for the columns, hence the two
    // pointer variables; `list` must stay alive until the call returns.
    std::string list = columnList(columns);
    char *table_ref = const_cast<char *>(table.c_str());
    char *columns_ref = list.data();
    values->assign(static_cast<size_t>(capacity), 0.0);
    int num_read = 0, num_available = 0, num_columns = 0, status = -1;
    ODBCGETD(&db_, values->data(), &capacity, &table_ref, &columns_ref, &num_read, &num_available,
             &num_columns, "", &kToNul, "", &kToNul, &status, error_, &kErrorLength);
    // Shrinks the buffer to what was read, so a call that reads nothing leaves an empty vector
    // rather than a row of zeros.
    values->resize(static_cast<size_t>(num_read));
    if (available) *available = num_available;
    return status;
  }

  // The text counterpart of `getd`, with a fixed room of 64 cells of `kWidth` characters in one
  // flat buffer.
  int gets(const std::string &table, const std::vector<std::string> &columns,
           std::vector<std::string> *names) {
    std::string list = columnList(columns);
    char *table_ref = const_cast<char *>(table.c_str());
    char *columns_ref = list.data();
    std::vector<char> cells(64 * kWidth);
    int capacity = 64, num_read = 0, num_available = 0, num_columns = 0, status = -1;
    ODBCGETS(&db_, cells.data(), &capacity, &kWidth, &table_ref, &columns_ref, &num_read,
             &num_available, &num_columns, "", &kToNul, "", &kToNul, &status, error_,
             &kErrorLength);
    names->clear();
    // Cell i starts at `i * kWidth`; `strnlen` keeps the copy inside the cell even if no NUL ends
    // it.
    for (int i = 0; i < num_read; ++i)
      names->emplace_back(&cells[i * kWidth], strnlen(&cells[i * kWidth], kWidth));
    return status;
  }

  // Counts here are values, not rows: two columns over three rows make a count of 6. Unlike the
  // reads, the write takes table and columns as plain pointers, each with a length.
  int putd(const std::string &table, const std::vector<std::string> &columns,
           const std::vector<double> &values, int fill_out = 0, int *written = nullptr) {
    std::string list = columnList(columns);
    int count = static_cast<int>(values.size()), num_columns = 0, num_written = -1, status = -1;
    ODBCPUTD(&db_, values.data(), &count, table.c_str(), &kToNul, list.data(), &kToNul,
             &num_columns, &num_written, "", &kToNul, "", &kToNul, &fill_out, &status, error_,
             &kErrorLength);
    if (written) *written = num_written;
    return status;
  }

  // Asks the source directly, so a write is confirmed without relying on the link's own reads. If
  // the query gave no row, `at` throws and the case fails.
  std::string scalar(const std::string &sql) { return source_.query(sql).at(0).at(0); }

  zktest::TestDataSource source_;
  void *db_ = nullptr;
  char error_[kErrorLength] = "";
};

// The rows went in as ids 3, 1, 2, so the expected values, which start with North's, come out
// right only if the read sorts by key.
TEST_P(DbLinkTest, ReadsColumnsRowByRowInKeyOrder) {
  std::vector<double> values;
  int available = 0;
  // Too little room: nothing read, the count needed given.
  ASSERT_EQ(getd("plants", {"cap", "cost"}, &values, 2, &available), 0) << error_;
  EXPECT_TRUE(values.empty());
  // Three rows of two columns; the count is in values.
  EXPECT_EQ(available, 6);
  // Table and column names differ in case from those created, and the room is exactly the 6 values
  // needed, which must be enough.
  ASSERT_EQ(getd("PLANTS", {"CAP", "Cost"}, &values, available), 0) << error_;
  EXPECT_EQ(values, std::vector<double>({10.5, 0.25, 20, 1.125, 30, 0.5}));

  std::vector<std::string> names;
  ASSERT_EQ(gets("plants", {"name", "id"}, &names), 0) << error_;
  EXPECT_EQ(names, std::vector<std::string>({"North", "1", "South", "2", "East", "3"}));
  // Numbers read as text come in their short form, 20 and not 20.0, from both drivers.
  ASSERT_EQ(gets("plants", {"cap"}, &names), 0) << error_;
  EXPECT_EQ(names, std::vector<std::string>({"10.5", "20", "30"}));
}

TEST_P(DbLinkTest, RefusesCellsItCannotReadFaithfully) {
  source_.exec(
      "CREATE TABLE gaps (id INTEGER PRIMARY KEY, v DOUBLE PRECISION, "
      "label VARCHAR(100))");
  // A good first row, so the refusals below must come from the second one.
  source_.exec("INSERT INTO gaps VALUES (1, 1.5, 'ok')");
  source_.exec("INSERT INTO gaps VALUES (2, NULL, '" + std::string(70, 'x') + "')");
  std::vector<double> values;
  std::vector<std::string> names;
  EXPECT_EQ(getd("gaps", {"v"}, &values), ODBC_BAD_VALUE);
  EXPECT_NE(std::string(error_).find("NULL"), std::string::npos) << error_;
  // North has the lowest id, so it is the first cell met that is not a number, and the error has
  // to quote it.
  EXPECT_EQ(getd("plants", {"name"}, &values), ODBC_BAD_VALUE);
  EXPECT_NE(std::string(error_).find("North"), std::string::npos) << error_;
  // A 70-character text would be cut to the name width.
  EXPECT_EQ(gets("gaps", {"label"}, &names), ODBC_BAD_VALUE);
  // An unknown table or column has a status of its own, apart from that of a cell that cannot be
  // read.
  EXPECT_EQ(getd("nosuch", {"v"}, &values), ODBC_SOURCE_FAILURE);
  EXPECT_EQ(getd("plants", {"nosuch"}, &values), ODBC_SOURCE_FAILURE);
  EXPECT_NE(std::string(error_).find("nosuch"), std::string::npos) << error_;
}

TEST_P(DbLinkTest, WritesColumnsIntoExistingRowsInKeyOrder) {
  // Numbers that need all 17 digits come back exact.
  std::vector<double> written_values = {1.0 / 3, 2.7e-200, 1e300, -0.1, 7, 8};
  int written = 0;
  // The columns are named in the reverse of their order in the table, so values must follow the
  // list: id 1 gets cost 1/3 and cap 2.7e-200.
  ASSERT_EQ(putd("plants", {"cost", "CAP"}, written_values, 0, &written), 0) << error_;
  EXPECT_EQ(written, 6);
  std::vector<double> values;
  ASSERT_EQ(getd("plants", {"cost", "cap"}, &values), 0) << error_;
  EXPECT_EQ(values, written_values);

  std::vector<char> cells(3 * kWidth, '\0');
  // Offsets 0, 2 and 4 of the literal each start a one-letter text ended by a NUL.
  for (int i = 0; i < 3; ++i) std::snprintf(&cells[i * kWidth], kWidth, "%s", &"A\0B\0C"[2 * i]);
  std::string list = columnList({"NAME"});
  int count = 3, num_columns = 0, fill_out = 0, status = -1;
  ODBCPUTS(&db_, cells.data(), &count, &kWidth, "Plants", &kToNul, list.data(), &kToNul,
           &num_columns, &written, "", &kToNul, "", &kToNul, &fill_out, &status, error_,
           &kErrorLength);
  ASSERT_EQ(status, 0) << error_;
  EXPECT_EQ(written, 3);
  std::vector<std::string> names;
  ASSERT_EQ(gets("plants", {"name"}, &names), 0);
  EXPECT_EQ(names, std::vector<std::string>({"A", "B", "C"}));

  // Fewer values with fill-out: the rows after them are emptied.
  ASSERT_EQ(putd("plants", {"cap"}, {5, 6}, 1, &written), 0) << error_;
  // Counts the two values given and not the cell that was emptied.
  EXPECT_EQ(written, 2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM plants WHERE cap IS NULL AND id = 3"), "1");
  // More values than rows: the rows there take the first values, and the count shows it.
  ASSERT_EQ(putd("plants", {"cap"}, {1, 2, 3, 4}, 0, &written), 0) << error_;
  EXPECT_EQ(written, 3);
  // The fourth value was left over; it must not have become a new row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM plants"), "3");
}

TEST_P(DbLinkTest, InsertsRowsIntoAnEmptyTable) {
  // The insert below names just ITEM and LEVEL, so the source has to number the rows itself; that
  // key then gives the reads their order.
  source_.exec("CREATE TABLE results (id " + source_.autoKeyType() +
               ", item VARCHAR(64), level DOUBLE PRECISION)");
  double levels[] = {1.5, 2.5};
  // Items run row by row, and `kinds` says how to read each pointer: as characters or as the
  // address of a double.
  const void *items[] = {"first", &levels[0], "second", &levels[1]};
  int kinds[] = {ODBC_ITEM_TEXT, ODBC_ITEM_NUMBER, ODBC_ITEM_TEXT, ODBC_ITEM_NUMBER};
  std::string list = columnList({"ITEM", "LEVEL"});
  int num_columns = 2, count = 4, fill_out = 0, num_rows = 0, written = 0;
  // This call returns 1 for success and 0 for refusal, the other way round from the status of the
  // other calls.
  ASSERT_EQ(ODBCPUT(&db_, "RESULTS", &kToNul, &num_columns, list.data(), &kToNul, &count, kinds,
                    items, &fill_out, &num_rows, &written, error_, &kErrorLength),
            1)
      << error_;
  // Four items over two columns make two rows.
  EXPECT_EQ(num_rows, 2);
  EXPECT_EQ(written, 4);
  std::vector<std::string> names;
  ASSERT_EQ(gets("results", {"item"}, &names), 0) << error_;
  EXPECT_EQ(names, std::vector<std::string>({"first", "second"}));
  std::vector<double> values;
  ASSERT_EQ(getd("results", {"level"}, &values), 0) << error_;
  EXPECT_EQ(values, std::vector<double>({1.5, 2.5}));

  // Items that do not fill whole rows are refused, not dropped.
  count = 3;
  // Three items over two columns would be a row and a half.
  EXPECT_EQ(ODBCPUT(&db_, "results", &kToNul, &num_columns, list.data(), &kToNul, &count, kinds,
                    items, &fill_out, &num_rows, &written, error_, &kErrorLength),
            0);
  EXPECT_EQ(putd("plants", {"cap", "cost"}, {1, 2, 3}), ODBC_BAD_ARGUMENT);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM results"), "2");
}

// A write that fails on its second row leaves the first as it was.
TEST_P(DbLinkTest, FailedWriteChangesNoRow) {
  // The source itself refuses -1, so the failure comes midway: 5 for id 1 is valid and would stay
  // if each row were committed alone.
  source_.exec("CREATE TABLE checked (id INTEGER PRIMARY KEY, v DOUBLE PRECISION CHECK (v >= 0))");
  for (int i = 1; i <= 3; ++i)
    source_.exec("INSERT INTO checked VALUES (" + std::to_string(i) + ", " + std::to_string(i) +
                 ")");
  int written = -1;
  EXPECT_EQ(putd("checked", {"v"}, {5, -1, 7}, 0, &written), ODBC_SOURCE_FAILURE);
  // The helper's count starts at -1, so this 0 was set by the link.
  EXPECT_EQ(written, 0);
  EXPECT_NE(std::string(error_), "");
  std::vector<double> values;
  ASSERT_EQ(getd("checked", {"v"}, &values), 0) << error_;
  EXPECT_EQ(values, std::vector<double>({1, 2, 3}));
}

// Names are matched against the catalog and quoted: a name with quotes and semicolons is only a
// name, and a name that is not in the catalog is refused before any statement runs.
TEST_P(DbLinkTest, NamesNeverChangeTheStatement) {
  // The name as a caller gives it; in the SQL below the quote inside it is doubled, as a quoted
  // identifier requires.
  const std::string table = "a\"b; DROP TABLE plants; --";
  const std::string column = "x\"y;z";
  source_.exec(
      "CREATE TABLE \"a\"\"b; DROP TABLE plants; --\" (id INTEGER PRIMARY KEY, "
      "\"x\"\"y;z\" DOUBLE PRECISION)");
  source_.exec("INSERT INTO \"a\"\"b; DROP TABLE plants; --\" VALUES (1, 0)");
  ASSERT_EQ(putd(table, {column}, {42}), 0) << error_;
  std::vector<double> values;
  ASSERT_EQ(getd(table, {column}, &values), 0) << error_;
  EXPECT_EQ(values, std::vector<double>({42}));

  // The second name adds a quote that would end a quoted identifier early.
  for (const std::string &bad : {std::string("plants; DROP TABLE plants; --"),
                                 std::string("plants\" ; DELETE FROM plants; --")}) {
    EXPECT_EQ(putd(bad, {"cap"}, {0, 0, 0}), ODBC_SOURCE_FAILURE) << bad;
    EXPECT_EQ(getd("plants", {"cap = 0; DELETE FROM plants; --"}, &values), ODBC_SOURCE_FAILURE);
  }
  // Writing the zeros or running the DELETE would bring this count below 3.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM plants WHERE cap > 0"), "3");
}

// The table has no primary key, and its values are stored as 3, 1, 2, so a sorted read would
// differ from a read in stored order.
TEST_P(DbLinkTest, OrdersRowsOnlyByAKey) {
  source_.exec("CREATE TABLE loose (v DOUBLE PRECISION)");
  for (const char *v : {"3", "1", "2"})
    source_.exec(std::string("INSERT INTO loose VALUES (") + v + ")");
  std::vector<double> values;
  if (GetParam() == DataSourceKind::kSQLite) {
    // SQLite keeps the order rows were stored in, as their rowid.
    ASSERT_EQ(getd("loose", {"v"}, &values), 0) << error_;
    EXPECT_EQ(values, std::vector<double>({3, 1, 2}));
  } else {
    EXPECT_EQ(getd("loose", {"v"}, &values), ODBC_SOURCE_FAILURE);
    EXPECT_NE(std::string(error_).find("primary key"), std::string::npos) << error_;
  }
}

TEST_P(DbLinkTest, ConnectionFailuresGiveAReason) {
  // A handle of its own, so `db_` stays connected for the last part of the test.
  void *other = nullptr;
  ASSERT_NE(ODBCINIT(&other), 0);
  std::vector<double> values;
  std::string list = columnList({"cap"});
  char *table_ref = const_cast<char *>("plants");
  char *columns_ref = list.data();
  int capacity = 8, num_read = 0, available = 0, num_columns = 0, status = -1;
  double buffer[8];
  // Reads after ODBCINIT but before ODBCDSRC: the handle exists and has no connection.
  ODBCGETD(&other, buffer, &capacity, &table_ref, &columns_ref, &num_read, &available, &num_columns,
           "", &kToNul, "", &kToNul, &status, error_, &kErrorLength);
  EXPECT_EQ(status, ODBC_NOT_CONNECTED);
  // The error must name the source, but must not repeat the third text passed here.
  ODBCDSRC(&other, "NOSUCHSOURCE", &kToNul, "someone", &kToNul, "s3cret-word", &kToNul, &status,
           error_, &kErrorLength);
  EXPECT_EQ(status, ODBC_SOURCE_FAILURE);
  EXPECT_NE(std::string(error_).find("NOSUCHSOURCE"), std::string::npos) << error_;
  EXPECT_EQ(std::string(error_).find("s3cret"), std::string::npos) << error_;
  // A short error buffer gets a cut, NUL-ended text.
  char short_error[8];
  const int short_length = sizeof short_error;
  ODBCDSRC(&other, "NOSUCHSOURCE", &kToNul, "", &kToNul, "", &kToNul, &status, short_error,
           &short_length);
  // Eight bytes hold seven characters and the NUL.
  EXPECT_EQ(std::strlen(short_error), 7u);
  void *same = other;
  // A second ODBCINIT on a live handle succeeds and keeps that handle, so the connection state is
  // not replaced.
  EXPECT_NE(ODBCINIT(&other), 0);
  EXPECT_EQ(other, same);
  ODBCEND(&other);
  EXPECT_EQ(other, nullptr);
  // Ends a handle that is already null, which must do no harm.
  ODBCEND(&other);

  // SQLite has no server to stop, so the rest would test nothing there.
  if (GetParam() != DataSourceKind::kPostgreSQL) return;
  // A connection lost before a write: a status and a reason, and no row changed.
  ASSERT_TRUE(source_.stopServer());
  int written = -1;
  EXPECT_EQ(putd("plants", {"cap"}, {0, 0, 0}, 0, &written), ODBC_SOURCE_FAILURE);
  EXPECT_EQ(written, 0);
  EXPECT_NE(std::string(error_), "");
  // The check below opens its own connection and needs the server back; `db_` still stands for the
  // lost one until TearDown ends it.
  ASSERT_TRUE(source_.startServer());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM plants WHERE cap > 0"), "3");
}

// The last argument names the cases by kind instead of by index; GoogleTest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(DataSources, DbLinkTest,
                         ::testing::Values(DataSourceKind::kSQLite, DataSourceKind::kPostgreSQL),
                         [](const ::testing::TestParamInfo<DataSourceKind> &info) {
                           return info.param == DataSourceKind::kSQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
