// Database export of the solved small model into tables of SQLite and of a private PostgreSQL
// server, read back with plain queries: values row by row, set members beside attributes,
// derived sets over several columns, model names that need quoting, the summary report, and
// each failure with its status and message.
#include "engine/datalinks/db_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/datalinks/link_support.h"
#include "engine/language/db_connection.h"
#include "tests/engine/datalinks/link_test_support.h"
#include "tests/ext/dblink/test_data_source.h"

namespace {

using zktest::DataSourceKind;

using Rows = std::vector<std::vector<std::string>>;

struct Object {
  std::string name;
  int32_t kind;
};

class DbExportTest : public LinkModel, public ::testing::WithParamInterface<DataSourceKind> {
 protected:
  zktest::TestDataSource source_;

  void SetUp() override {
    LinkModel::SetUp();
    const std::string skip = source_.start(GetParam());
    if (!skip.empty()) GTEST_SKIP() << "PostgreSQL cases skipped: " << skip;
    e.tpo->TERSEO = 1;
  }
  void TearDown() override { CLOSEODBC(e.tpo); }

  // ODBCEXP of the objects into the columns of the table, messages on.
  int32_t exportTo(const std::string &table, const std::vector<Object> &objects,
                   const std::vector<std::string> &columns, int32_t n = -99) {
    std::vector<std::string> names;
    int32_t kinds = intBlock({0});
    int32_t k = 0;
    for (const Object &object : objects) {
      names.push_back(object.name);
      int32_t count = ++k;
      setBlock(e.work, e.tpo, kTypeInt, count, &kinds);
      putBlkInt(e.work, e.tpo, kinds, k, object.kind);
    }
    if (n == -99) n = static_cast<int32_t>(objects.size());
    const std::string name_list = nulList(names);
    const std::string column_list = nulList(columns);
    const std::string dsn = source_.dsn();
    const auto dsn_length = static_cast<int32_t>(dsn.size());
    const auto table_length = static_cast<int32_t>(table.size());
    const int32_t messages = 1;
    int32_t status = -1;
    e.tpo->MSGLAST = -1;
    ODBCEXP(e.work, e.tpo, &n, dsn.c_str(), &dsn_length, table.c_str(), &table_length,
            name_list.c_str(), column_list.c_str(), &kinds, &messages, nullptr, &status);
    RLSBLK(e.tpo, &kinds);
    return status;
  }

  // The rows of a query, whole numbers without a fraction ("1" for "1.0" or "1.000").
  Rows query(const std::string &sql) {
    Rows rows = source_.query(sql);
    for (auto &row : rows) {
      for (std::string &cell : row) {
        char *end = nullptr;
        const double value = std::strtod(cell.c_str(), &end);
        if (!cell.empty() && *end == '\0' && value == std::floor(value)) {
          cell = std::to_string(static_cast<long long>(value));
        }
      }
    }
    return rows;
  }
};

TEST_P(DbExportTest, AttributesRowByRowIntoAnEmptyTable) {
  source_.exec("CREATE TABLE t (id " + source_.autoKeyType() + ", a DOUBLE PRECISION, " +
               "b DOUBLE PRECISION)");
  // X = (1, 0) and Y = (2e-8 -> 0, -3): written X1 Y1, X2 Y2.
  EXPECT_EQ(exportTo("T", {{"X", kLinkAttribute}, {"Y", kLinkAttribute}}, {"A", "B"}), 0);
  EXPECT_EQ(e.tpo->MSGLAST, -1);
  EXPECT_EQ(query("SELECT a, b FROM t ORDER BY id"), (Rows{{"1", "0"}, {"0", "-3"}}));
}

TEST_P(DbExportTest, SetMembersBesideValuesIntoExistingRows) {
  source_.exec("CREATE TABLE flows (k INTEGER PRIMARY KEY, src VARCHAR(64), dst VARCHAR(64), " +
               std::string("f DOUBLE PRECISION)"));
  source_.exec("INSERT INTO flows VALUES (2, 'old', 'old', 7)");
  source_.exec("INSERT INTO flows VALUES (1, 'old', 'old', 7)");
  // IJ = {(A, Q), (B, P)} over two columns, FLOW = (1e-7 -> 0, 4) beside it, in key order.
  EXPECT_EQ(exportTo("FLOWS", {{"IJ", kLinkSet}, {"FLOW", kLinkAttribute}}, {"SRC", "DST", "F"}),
            0);
  EXPECT_EQ(query("SELECT src, dst, f FROM flows ORDER BY k"),
            (Rows{{"A", "Q", "0"}, {"B", "P", "4"}}));
}

TEST_P(DbExportTest, NamesThatNeedQuotingStayNames) {
  source_.exec("CREATE TABLE \"odd \"\"t\" (id " + source_.autoKeyType() +
               ", \"v\"\"al; DROP\" DOUBLE PRECISION)");
  EXPECT_EQ(exportTo("odd \"t", {{"DEM", kLinkRow}}, {"v\"al; DROP"}), 0);
  EXPECT_EQ(query("SELECT \"v\"\"al; DROP\" FROM \"odd \"\"t\" ORDER BY id"),
            (Rows{{"3"}, {"-4"}}));
}

TEST_P(DbExportTest, SummaryReportAndSpecialValue) {
  source_.exec("CREATE TABLE s (id " + source_.autoKeyType() +
               ", n VARCHAR(64), x DOUBLE PRECISION)");
  e.tpo->TERSEO = 0;
  const size_t first = host.screen.size();
  EXPECT_EQ(exportTo("S", {{"I", kLinkSet}, {"X", kLinkAttribute}}, {"N", "X"}), 0);
  const std::vector<std::string> summary = {
      "    Export Summary Report",
      "    ---------------------",
      "    Transfer Method:       ODBC BASED",
      std::string("    ODBC Data Source:      ") + source_.dsn(),
      "    Data Table Name:       S",
      "    Columns Specified:              2",
      "       N",
      "       X",
      "    TARPO Column Length:            2",
      "    Database Column Length:         2",
      ""};
  EXPECT_EQ(screenFrom(first), summary);
  EXPECT_EQ(query("SELECT n, x FROM s ORDER BY id"), (Rows{{"A", "1"}, {"B", "0"}}));
  // The iteration count into the first column of the first row.
  e.tpo->TERSEO = 1;
  e.tpo->ITERS = 17;
  EXPECT_EQ(exportTo("S", {}, {"X"}, -2), 0);
  EXPECT_EQ(query("SELECT x FROM s ORDER BY id"), (Rows{{"17"}, {"0"}}));
}

TEST_P(DbExportTest, TableShorterThanTheMembers) {
  source_.exec("CREATE TABLE one (id INTEGER PRIMARY KEY, x DOUBLE PRECISION)");
  source_.exec("INSERT INTO one VALUES (1, 9)");
  EXPECT_EQ(exportTo("ONE", {{"X", kLinkAttribute}}, {"X"}), kDbExportTableTooSmall);
  EXPECT_EQ(e.tpo->MSGLAST, 105);
  EXPECT_EQ(e.tpo->MSGINT[1], 1);
  EXPECT_EQ(e.tpo->MSGINT[2], 2);
  EXPECT_EQ(std::string(e.tpo->MSGTEXT2, 4), "ONE ");
}

INSTANTIATE_TEST_SUITE_P(DataSources, DbExportTest,
                         ::testing::Values(DataSourceKind::kSQLite, DataSourceKind::kPostgreSQL),
                         [](const auto &info) {
                           return info.param == DataSourceKind::kSQLite ? "SQLite" : "PostgreSQL";
                         });

// Failures found before anything is written, and failures of the data source (SQLite only: they
// do not depend on the data source).
class DbExportFailures : public DbExportTest {};

TEST_P(DbExportFailures, StatusMessageAndNothingWritten) {
  source_.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, a DOUBLE PRECISION, b DOUBLE PRECISION)");
  struct Case {
    const char *what;
    std::vector<Object> objects;
    std::vector<std::string> columns;
    int32_t dual_computations;
    int32_t status;
    int32_t message;
  } cases[] = {
      {"unknown object", {{"X", kLinkAttribute}, {"NOPE", kLinkAttribute}}, {"A", "B"}, 2, 1, 126},
      {"objects of other lengths",
       {{"X", kLinkAttribute}, {"Z0", kLinkScalar}},
       {"A", "B"},
       2,
       8,
       143},
      {"dual values while off", {{"X", kLinkAttribute + 1}}, {"A"}, 0, 5, 140},
      {"ranges while off", {{"X", kLinkAttribute + 2}}, {"A"}, 1, 9, 184},
      {"unknown column", {{"X", kLinkAttribute}}, {"NOSUCH"}, 2, 4, 38},
      {"unknown table", {{"X", kLinkAttribute}}, {"A"}, 2, 4, 38},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    e.tpo->DUALCO = c.dual_computations;
    const std::string table = std::string(c.what) == "unknown table" ? "NOTABLE" : "T";
    EXPECT_EQ(exportTo(table, c.objects, c.columns), c.status);
    EXPECT_EQ(e.tpo->MSGLAST, c.message);
  }
  EXPECT_EQ(query("SELECT COUNT(*) FROM t"), (Rows{{"0"}}));
  // The names of objects of other lengths, each followed by two blanks.
  e.tpo->DUALCO = 2;
  exportTo("T", {{"X", kLinkAttribute}, {"Z0", kLinkScalar}}, {"A", "B"});
  EXPECT_EQ(std::string(e.tpo->MSGTEXT2, 9), "X  Z0    ");
}

INSTANTIATE_TEST_SUITE_P(SQLite, DbExportFailures, ::testing::Values(DataSourceKind::kSQLite));

}  // namespace
