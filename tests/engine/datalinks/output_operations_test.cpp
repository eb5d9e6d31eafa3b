// The output operations after a solve, run by GO through the command loop: a model's DATA
// section sends its results to a text file, workbook ranges (made and read back by openpyxl) and
// SQLite tables, which are read back afterwards; and the run's failures, each ending the later
// operations with message 134.
#include "engine/datalinks/output_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/message_catalogue.h"
#include "engine/language/db_connection.h"
#include "ext/sheetlink/sheetlink.h"
#include "tests/engine/command_fixture.h"
#include "tests/engine/datalinks/link_test_support.h"
#include "tests/ext/dblink/test_data_source.h"

namespace {

const std::string kScript = std::string(ZK_TEST_SOURCE_DIR) + "/export_workbook.py";

class OutputOperations : public CommandTest {
 protected:
  zktest::TestDataSource source_;
  std::string book_ = path("out.xlsx");

  void SetUp() override {
    CREATEZUNKA(tpo);
    ASSERT_EQ(source_.start(zktest::DataSourceKind::kSQLite), "");
    bool ok = false;
    const std::string output = commandOutput(
        std::string(ZK_TEST_PYTHON) + " " + kScript + " make " + book_ +
            " 'XR=Out!$A$1:$A$3' 'CR=Out!$B$1:$B$3' 'PAIR=Out!$D$1' 'PAIRAREA=Out!$D$1:$E$3'" +
            " 'SMALL=Out!$G$1:$G$2'",
        &ok);
    ASSERT_TRUE(ok) << output;
  }
  void TearDown() override {
    CLOSEODBC(tpo);
    XLXEXIT(&tpo->XLSESSION);
  }

  // Enters the model (sets S of three members with X and C, C = 1 2 3, X(I) >= C(I) + 1, so
  // that X = 2 3 4 at the optimum) with the given DATA output statements, then GO.
  void solve(const std::vector<std::string> &outputs) {
    std::vector<std::string> lines = {"MODEL:",  "SETS:", "S / A B C /: X, C;",
                                      "ENDSETS", "DATA:", "C = 1 2 3;"};
    lines.insert(lines.end(), outputs.begin(), outputs.end());
    for (const std::string l : {"ENDDATA", "MIN = @SUM( S( I): C( I) * X( I));",
                                "@FOR( S( I): X( I) >= C( I) + 1);", "END", "GO"}) {
      lines.push_back(l);
    }
    run(lines);
  }

  std::string fileText(const std::string &name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The cells of each named range as openpyxl reads the saved workbook.
  std::map<std::string, std::vector<std::string>> read(const std::vector<std::string> &names) {
    return readWorkbookRanges(book_, names);
  }

  std::string quoted(const std::string &text) const { return "'" + text + "'"; }

  // The messages of the run: the solution report that GO shows is not part of it.
  std::vector<int32_t> outputMessages() const {
    std::vector<int32_t> numbers = messages();
    std::erase(numbers, kNotYetAvailableMessage);
    return numbers;
  }
};

// Texts compared as they stand, numbers to 1e-6 (the solver's values carry its tolerance).
void expectCells(const std::vector<std::string> &cells, const std::vector<std::string> &expected) {
  ASSERT_EQ(cells.size(), expected.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    const bool number = !expected[i].empty() && (std::isdigit(expected[i][0]) != 0);
    if (number) {
      EXPECT_NEAR(std::stod(cells[i]), std::stod(expected[i]), 1e-6) << i;
    } else {
      EXPECT_EQ(cells[i], expected[i]) << i;
    }
  }
}

// One solve sends its results everywhere: two operations append to one text file through its
// open handle, a name-form and a list-form workbook write (the single-cell range grows to three
// rows of two items), a name-form and a list-form table write.
TEST_F(OutputOperations, GoSendsResultsToATextFileAWorkbookAndTables) {
  source_.exec("CREATE TABLE result (id " + source_.autoKeyType() +
               ", name VARCHAR(64), level DOUBLE PRECISION)");
  source_.exec("CREATE TABLE costs (id " + source_.autoKeyType() + ", cost DOUBLE PRECISION)");
  const std::string text = quoted(path("out.txt"));
  const std::string book = quoted(book_);
  const std::string dsn = quoted(source_.dsn());
  solve({"@TEXT( " + text +
             ") = @WRITE( 'Total ', @FORMAT( @SUM( S( I): C( I) * X( I)), '%.2f'), @NEWLINE( 1));",
         "@TEXT( " + text +
             ") = @WRITEFOR( S( I): S( I), ' ', @FORMAT( X( I), '%.2f'), @NEWLINE( 1));",
         "@OLE( " + book + ", 'XR') = X;",
         "@OLE( " + book + ", 'PAIR') = @WRITEFOR( S( I): S( I), X( I) * 10);",
         "@ODBC( " + dsn + ", 'RESULT', 'NAME', 'LEVEL') = S, X;",
         "@ODBC( " + dsn + ", 'COSTS', 'COST') = @WRITEFOR( S( I): C( I) * X( I));"});
  EXPECT_EQ(outputMessages(), std::vector<int32_t>{});
  EXPECT_EQ(fileText("out.txt"), "Total 20.00\nA 2.00\nB 3.00\nC 4.00\n");
  auto cells = read({"XR", "PAIRAREA"});
  expectCells(cells["XR"], {"2", "3", "4"});
  expectCells(cells["PAIRAREA"], {"A", "20", "B", "30", "C", "40"});
  std::vector<std::string> rows;
  for (const auto &row : source_.query("SELECT name, level FROM result ORDER BY id")) {
    rows.insert(rows.end(), row.begin(), row.end());
  }
  expectCells(rows, {"A", "2", "B", "3", "C", "4"});
  rows.clear();
  for (const auto &row : source_.query("SELECT cost FROM costs ORDER BY id")) {
    rows.push_back(row[0]);
  }
  expectCells(rows, {"2", "6", "12"});
  EXPECT_TRUE(screenHas("    Transfer Method:       OLE BASED"));
  EXPECT_TRUE(screenHas("    Transfer Method:       ODBC BASED"));
}

// Numbers as the shortest exact text, a minus sign in front of a negative one; a long text
// without a line feed reaches the file whole, without a line end added; append mode keeps what
// the file held.
TEST_F(OutputOperations, TextItemsGoOutAsTheyStand) {
  std::ofstream(path("kept.txt")) << "before\n";
  solve({"@TEXT( " + quoted(path("num.txt")) + ") = @WRITE( -0.5, ' ', 1/3, ' ', 1e20);",
         "@TEXT( " + quoted(path("long.txt")) +
             ") = @WRITEFOR( S( I): @WRITEFOR( S( J): @WRITEFOR( S( K): '" + std::string(70, 'x') +
             "')));",
         "@TEXT( " + quoted(path("kept.txt")) + ", 'a') = @WRITE( 'after', @NEWLINE( 1));"});
  EXPECT_EQ(outputMessages(), std::vector<int32_t>{});
  EXPECT_EQ(fileText("num.txt"), "-0.5 0.3333333333333333 1e+20");
  EXPECT_EQ(fileText("long.txt"), std::string(27 * 70, 'x'));
  EXPECT_EQ(fileText("kept.txt"), "before\nafter\n");
}

// Text without a line feed goes to the screen in pieces of at most 798 characters; a line feed
// ends a piece early.
TEST_F(OutputOperations, LongTextGoesOutInPieces) {
  run({"MODEL:", "SETS:", "N / 1..20 /: X;", "ENDSETS",
       "DATA:", "@TEXT() = @WRITE( 'short', @NEWLINE( 1));",
       "@TEXT() = @WRITEFOR( N( I): '" + std::string(100, 'x') + "');", "ENDDATA",
       "MIN = @SUM( N( I): X( I));", "END", "GO"});
  host.calls.clear();
  ASSERT_EQ(runOutputOperations(engine.work, tpo), kOutputDone);
  std::vector<size_t> pieces;
  for (const std::string &call : host.callsNamed({"TEXTOUTF"})) {
    const std::string text = call.substr(9, call.find('|') - 9);
    if (!text.empty()) pieces.push_back(text.size());
  }
  // "short" with the screen's line end, a carriage return and a line feed.
  EXPECT_EQ(pieces, (std::vector<size_t>{7, 798, 798, 404}));
}

// Two ranges share the items in turn: the first gets items 1, 3, 5, the second 2, 4, 6.
TEST_F(OutputOperations, ItemsAreDealtToTheRangesInTurn) {
  solve({"@OLE( " + quoted(book_) + ", 'XR', 'CR') = @WRITEFOR( S( I): X( I), C( I));"});
  EXPECT_EQ(outputMessages(), std::vector<int32_t>{});
  auto cells = read({"XR", "CR"});
  expectCells(cells["XR"], {"2", "3", "4"});
  expectCells(cells["CR"], {"1", "2", "3"});
}

// A failure at operation 2 of 3 keeps operation 1's file, never starts operation 3, and shows
// its message followed by 134.
TEST_F(OutputOperations, AFailureStopsTheLaterOperations) {
  struct Case {
    std::string second;
    std::vector<int32_t> messages;
  };
  const std::string book = quoted(book_);
  const std::vector<Case> cases = {
      {"@OLE( " + book + ", 'NOPE') = @WRITEFOR( S( I): X( I));", {53, 134}},
      {"@OLE( " + book + ", 'SMALL') = @WRITEFOR( S( I): X( I));", {224, 134}},
      {"@OLE( " + quoted(path("none.xlsx")) + ", 'XR') = @WRITEFOR( S( I): X( I));", {48, 134}},
      {"@TEXT( " + quoted(path("no/such/dir.txt")) + ") = @WRITE( 1);", {48, 134}},
      {"@ODBC( " + quoted(source_.dsn()) + ", 'MISSING', 'V') = @WRITEFOR( S( I): X( I));",
       {38, 134}},
  };
  for (const Case &c : cases) {
    std::filesystem::remove(path("first.txt"));
    std::filesystem::remove(path("third.txt"));
    host.calls.clear();
    solve({"@TEXT( " + quoted(path("first.txt")) + ") = @WRITE( 'one');", c.second,
           "@TEXT( " + quoted(path("third.txt")) + ") = @WRITE( 'three');"});
    EXPECT_EQ(outputMessages(), c.messages) << c.second;
    EXPECT_EQ(fileText("first.txt"), "one") << c.second;
    EXPECT_FALSE(std::filesystem::exists(path("third.txt"))) << c.second;
  }
}

// @TABLE prints an attribute with the first dimension down and the second across, and a sparse
// set with an "X" only at its members; a table wider than the line is printed in bands.
TEST_F(OutputOperations, TablesOfAttributesAndSets) {
  const std::string file = quoted(path("table.txt"));
  run({"MODEL:", "SETS:", "S / A B C /;", "T / P Q /;", "L( S, T): V;", "M( S, T) / A P, C Q /;",
       "N / 1..40 /;", "W( T, N): U;", "ENDSETS", "DATA:", "V = 1 2 3 4 5 6;", "U = 0;",
       "@TEXT( " + file + ") = @TABLE( V);", "@TEXT( " + file + ") = @TABLE( M);",
       "@TEXT( " + quoted(path("wide.txt")) + ") = @TABLE( U);", "ENDDATA",
       "MIN = @SUM( S( I): V( I, 1));", "END", "GO"});
  EXPECT_EQ(outputMessages(), std::vector<int32_t>{});
  EXPECT_EQ(fileText("table.txt"),
            "             P         Q\n   A  1.000000  2.000000\n   B  3.000000  4.000000\n"
            "   C  5.000000  6.000000\n      P  Q\n   A  X\n   B\n   C     X\n");
  // Values in the reports' number format ("0.000000") make columns of 10 characters after a
  // label of 4: 12 fit in a line of 124.
  tpo->LINLEN = 124;
  ASSERT_EQ(runOutputOperations(engine.work, tpo), kOutputDone);
  const std::vector<std::string> lines = fileLines("wide.txt");
  ASSERT_EQ(lines.size(), 4u * 3 + 3);
  std::string first_header = "    ";
  for (int k = 1; k <= 12; ++k)
    first_header += (k < 10 ? "         " : "        ") + std::to_string(k);
  EXPECT_EQ(lines[0], first_header);
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[11], "");
  EXPECT_EQ(lines[12], "            37        38        39        40");
  EXPECT_EQ(lines[14], "   Q  0.000000  0.000000  0.000000  0.000000");
  // Not one column fits beside the labels.
  host.calls.clear();
  tpo->LINLEN = 6;
  EXPECT_EQ(runOutputOperations(engine.work, tpo), kOutputTableWide);
  EXPECT_EQ(outputMessages(), (std::vector<int32_t>{239, 134}));
}

// @POINTER hands the values to the host element by element, the first of every object first; a
// pointer number that is no whole number is refused with message 144, a refused write with 107.
TEST_F(OutputOperations, PointerOutputs) {
  solve({"@POINTER( 3) = X, C;", "@POINTER( 4) = @STATUS();"});
  EXPECT_EQ(outputMessages(), std::vector<int32_t>{});
  ASSERT_EQ(host.pointer_writes.size(), 2u);
  EXPECT_EQ(host.pointer_writes[0].pointer, 3);
  const std::vector<double> expected = {2, 1, 3, 2, 4, 3};
  ASSERT_EQ(host.pointer_writes[0].values.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(host.pointer_writes[0].values[k], expected[k], 1e-6) << k;
  }
  EXPECT_EQ(host.pointer_writes[1].pointer, 4);
  EXPECT_EQ(host.pointer_writes[1].values.size(), 1u);

  for (const std::string number : {"3.5", "2147483641"}) {
    host.calls.clear();
    host.pointer_writes.clear();
    solve({"@POINTER( " + number + ") = X;"});
    EXPECT_EQ(outputMessages(), (std::vector<int32_t>{144, 134})) << number;
    EXPECT_TRUE(host.pointer_writes.empty()) << number;
  }
  host.calls.clear();
  host.pointer_result = 1;
  solve({"@POINTER( 7) = X;"});
  EXPECT_EQ(outputMessages(), (std::vector<int32_t>{107, 134}));
}

// A model without output operations runs none and writes nothing.
TEST_F(OutputOperations, NoOperationsWriteNothing) {
  solve({});
  host.calls.clear();
  host.screen.clear();
  EXPECT_EQ(runOutputOperations(engine.work, tpo), kOutputDone);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.screen.empty());
}

}  // namespace
