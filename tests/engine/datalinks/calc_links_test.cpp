// The data statements of calculation sections, run by GO through the command loop: a model reads
// its data from a workbook, a SQLite table, a text file and the host's memory at the point where
// the statement stands, solves, and writes its results back; and the failures, each ending the
// section with its link's message. The block transposition that deals values to pointers and
// ranges is checked on its own.
#include "engine/datalinks/calc_links.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/message_catalogue.h"
#include "engine/core/model_tables.h"
#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/block_transpose.h"
#include "engine/interpreter/instruction_interpreter.h"
#include "engine/language/db_connection.h"
#include "engine/language/ilist.h"
#include "ext/sheetlink/sheetlink.h"
#include "tests/engine/command_fixture.h"
#include "tests/engine/datalinks/link_test_support.h"
#include "tests/ext/dblink/test_data_source.h"

namespace {

const std::string kScript = std::string(ZK_TEST_SOURCE_DIR) + "/export_workbook.py";

// A matrix stored row after row becomes the same matrix stored column after column; with one
// row or one column the block and the status stay as they were.
TEST(BlockTranspose, RowsBecomeColumns) {
  TestEngine e{20000};
  struct Case {
    int32_t rows;
    int32_t columns;
    std::vector<int32_t> expected;  // the old positions (one-based) in their new order
  };
  const std::vector<Case> cases = {
      {2, 3, {1, 4, 2, 5, 3, 6}},
      {3, 2, {1, 3, 5, 2, 4, 6}},
      {1, 4, {1, 2, 3, 4}},
      {4, 1, {1, 2, 3, 4}},
  };
  for (const Case &c : cases) {
    const int32_t n = c.rows * c.columns;
    int32_t doubles = 0, addresses = 0, integers = 0;
    ASSERT_EQ(setBlock(e.work, e.tpo, kTypeDouble, n, &doubles), kBlkGranted);
    ASSERT_EQ(setBlock(e.work, e.tpo, kTypeWord8, n, &addresses), kBlkGranted);
    ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, n, &integers), kBlkGranted);
    for (int32_t k = 1; k <= n; ++k) {
      putBlkDbl(e.work, e.tpo, doubles, k, k + 0.5);
      const int64_t address = 1000 + k;
      std::memcpy(blkBytes(e.work, e.tpo, addresses) + 8 * (k - 1), &address, 8);
      putBlkInt(e.work, e.tpo, integers, k, -k);
    }
    int32_t status = 77;
    TRNSPD(e.work, e.tpo, &doubles, &c.rows, &c.columns, &status);
    TRNSPA(e.work, e.tpo, &addresses, &c.rows, &c.columns, &status);
    TRNSPI(e.work, e.tpo, &integers, &c.rows, &c.columns, &status);
    EXPECT_EQ(status, c.rows > 1 && c.columns > 1 ? 0 : 77) << c.rows << "x" << c.columns;
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t old = c.expected[static_cast<size_t>(k - 1)];
      EXPECT_EQ(getBlkDbl(e.work, e.tpo, doubles, k), old + 0.5) << c.rows << "x" << c.columns;
      int64_t address = 0;
      std::memcpy(&address, blkBytes(e.work, e.tpo, addresses) + 8 * (k - 1), 8);
      EXPECT_EQ(address, 1000 + old);
      EXPECT_EQ(getBlkInt(e.work, e.tpo, integers, k), -old);
    }
    RLSBLK(e.tpo, &doubles);
    RLSBLK(e.tpo, &addresses);
    RLSBLK(e.tpo, &integers);
  }
}

// Without room for the new block the old one is kept and the status is 1.
TEST(BlockTranspose, WithoutMemoryTheOldBlockStays) {
  TestEngine e{3000};
  int32_t blk = 0;
  const int32_t rows = 50, columns = 20;
  ASSERT_EQ(setBlock(e.work, e.tpo, kTypeDouble, rows * columns, &blk), kBlkGranted);
  putBlkDbl(e.work, e.tpo, blk, 2, 7.0);
  const int32_t before = blk;
  int32_t status = 0;
  TRNSPD(e.work, e.tpo, &blk, &rows, &columns, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(blk, before);
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, blk, 2), 7.0);
  RLSBLK(e.tpo, &blk);
}

class CalcLinks : public CommandTest {
 protected:
  zktest::TestDataSource source_;
  std::string book_ = path("book.xlsx");

  void SetUp() override {
    CREATEZUNKA(tpo);
    ASSERT_EQ(source_.start(zktest::DataSourceKind::kSQLite), "");
  }
  void TearDown() override {
    CLOSEODBC(tpo);
    XLXEXIT(&tpo->XLSESSION);
  }

  // A workbook with ranges CR (holding 1, 2, 3), XR, R1 and R2 (three cells each), SMALL (two
  // cells), NUMS (holding 5, 6, 7, 8) and, for names, NAMES, PAIR1, PAIR2, PAIRS (both pairs side
  // by side) and SHORT.
  void makeBook() {
    bool ok = false;
    const std::string output = commandOutput(
        std::string(ZK_TEST_PYTHON) + " " + kScript + " make " + book_ +
            " 'CR=Out!$A$1:$A$3' 'XR=Out!$B$1:$B$3' 'R1=Out!$C$1:$C$3' 'R2=Out!$D$1:$D$3'" +
            " 'SMALL=Out!$E$1:$E$2' 'NUMS=Out!$F$1:$F$4' 'NAMES=Out!$G$1:$G$3'" +
            " 'PAIR1=Out!$H$1:$H$2' 'PAIR2=Out!$I$1:$I$2' 'PAIRS=Out!$H$1:$I$2' 'SHORT=Out!$J$1'",
        &ok);
    ASSERT_TRUE(ok) << output;
    void *link = nullptr;
    ASSERT_NE(XLXINIT(&link), 0);
    ASSERT_NE(XLXOPENFILE(&link, book_.c_str()), 0);
    const std::map<std::string, std::vector<double>> numbers = {{"CR", {1, 2, 3}},
                                                                {"NUMS", {5, 6, 7, 8}}};
    for (const auto &[range, values] : numbers) {
      const int count = static_cast<int>(values.size()), fill = 0;
      int written = 0;
      ASSERT_EQ(XLXPUTNUMERICVALUES(&link, range.c_str(), values.data(), &count, &fill, &written),
                0);
    }
    XLXEXIT(&link);
  }

  // Enters a model of set S / A B C / with attributes P, Q (data) and X (variables), set T / U V
  // / with R, set E without members with attribute W, the derived set L / A U, C V /, then the
  // calculation section, and GO.
  void calc(const std::vector<std::string> &statements) {
    std::vector<std::string> lines = {"MODEL:",
                                      "SETS:",
                                      "S / A B C /: P, Q, X;",
                                      "T / U V /: R;",
                                      "E: W;",
                                      "L( S, T) / A U, C V /;",
                                      "ENDSETS",
                                      "MIN = @SUM( S( I): X( I));",
                                      "@FOR( S( I): X( I) >= P( I) + Q( I));",
                                      "CALC:"};
    lines.insert(lines.end(), statements.begin(), statements.end());
    for (const std::string l : {"ENDCALC", "END", "GO"}) lines.push_back(l);
    run(lines);
  }

  std::vector<double> values(const std::string &name) const {
    std::string padded = name;
    padded.resize(kNameLen, ' ');
    int32_t kind = 0, k = 0;
    FNDSYM(engine.work, tpo, padded.c_str(), &kind, &k);
    EXPECT_EQ(kind, kSymAttribute) << name;
    const int32_t g = attributeSet(engine.work, tpo, k);
    std::vector<double> out;
    for (int32_t m = 1; m <= setMembers(engine.work, tpo, g); ++m) {
      out.push_back(getBlkDbl(engine.work, tpo, tpo->VARPRIMAL,
                              attributeVariable(engine.work, tpo, g, k, m)));
    }
    return out;
  }

  std::string fileText(const std::string &name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string quoted(const std::string &text) const { return "'" + text + "'"; }

  // The messages shown, without the not-yet-available notes of later subsystems.
  std::vector<int32_t> shown() const {
    std::vector<int32_t> numbers = messages();
    std::erase(numbers, kNotYetAvailableMessage);
    return numbers;
  }
};

void expectNear(const std::vector<double> &values, const std::vector<double> &expected) {
  ASSERT_EQ(values.size(), expected.size());
  for (size_t k = 0; k < values.size(); ++k) EXPECT_NEAR(values[k], expected[k], 1e-6) << k;
}

// The model reads P from a workbook and Q from a table, solves, and writes X back to both:
// X = P + Q at the optimum.
TEST_F(CalcLinks, AModelReadsAWorkbookAndATableSolvesAndWritesBack) {
  makeBook();
  source_.exec("CREATE TABLE costs (id INTEGER PRIMARY KEY, q DOUBLE PRECISION)");
  source_.exec("INSERT INTO costs (q) VALUES (10), (20), (30)");
  source_.exec("CREATE TABLE result (id INTEGER PRIMARY KEY, level DOUBLE PRECISION)");
  const std::string book = quoted(book_), dsn = quoted(source_.dsn());
  calc({"P = @OLE( " + book + ", 'CR');", "Q = @ODBC( " + dsn + ", 'COSTS', 'Q');", "@SOLVE();",
        "@OLE( " + book + ", 'XR') = X;", "@ODBC( " + dsn + ", 'RESULT', 'LEVEL') = X;"});
  EXPECT_EQ(shown(), std::vector<int32_t>{});
  expectNear(values("P"), {1, 2, 3});
  expectNear(values("Q"), {10, 20, 30});
  const auto cells = readWorkbookRanges(book_, {"XR"});
  ASSERT_EQ(cells.at("XR").size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(std::stod(cells.at("XR")[k]), 11.0 * (k + 1), 1e-6);
  std::vector<double> rows;
  for (const auto &row : source_.query("SELECT level FROM result ORDER BY id")) {
    rows.push_back(std::stod(row[0]));
  }
  expectNear(rows, {11, 22, 33});
}

// One pointer for several targets holds the values row by row: P1, Q1, P2, Q2, ...; one pointer
// for several objects receives them the same way.
TEST_F(CalcLinks, OnePointerHoldsTheValuesRowByRow) {
  host.pointer_memory[1] = {1, 10, 2, 20, 3, 30};
  calc({"P, Q = @POINTER( 1);", "@POINTER( 2) = P, Q;", "@POINTER( 2.0000001) = P;",
        "@POINTER( 2.9999999) = Q;"});
  EXPECT_EQ(shown(), std::vector<int32_t>{});
  expectNear(values("P"), {1, 2, 3});
  expectNear(values("Q"), {10, 20, 30});
  ASSERT_EQ(host.pointer_writes.size(), 3u);
  EXPECT_EQ(host.pointer_writes[0].pointer, 2);
  expectNear(host.pointer_writes[0].values, {1, 10, 2, 20, 3, 30});
  EXPECT_EQ(host.pointer_writes[1].pointer, 2) << "within 1e-6 of 2";
  expectNear(host.pointer_writes[1].values, {1, 2, 3});
  EXPECT_EQ(host.pointer_writes[2].pointer, 3) << "rounded, not truncated to 2";
}

// One pointer per target or object: each takes its own values.
TEST_F(CalcLinks, OnePointerPerTargetOrObject) {
  host.pointer_memory[3] = {4, 5, 6};
  host.pointer_memory[4] = {7, 8, 9};
  calc({"P, Q = @POINTER( 3, 4);"});
  EXPECT_EQ(shown(), std::vector<int32_t>{});
  expectNear(values("P"), {4, 5, 6});
  expectNear(values("Q"), {7, 8, 9});
  // The compiler takes one pointer for an output statement; the routine also serves one per
  // object.
  std::string p_name = "P", q_name = "Q";
  p_name.resize(kNameLen, ' ');
  q_name.resize(kNameLen, ' ');
  int32_t kind = 0, p = 0, q = 0;
  FNDSYM(engine.work, tpo, p_name.c_str(), &kind, &p);
  FNDSYM(engine.work, tpo, q_name.c_str(), &kind, &q);
  const double pointers[2] = {1, 2};
  const int32_t pairs[4] = {p, 4, q, 4};
  const int32_t n = 2, m = 2;
  int32_t status = -1;
  host.pointer_writes.clear();
  CPTRPUT(engine.work, tpo, pointers, pairs, &n, &m, nullptr, &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(host.pointer_writes.size(), 2u);
  EXPECT_EQ(host.pointer_writes[0].pointer, 1);
  expectNear(host.pointer_writes[0].values, {4, 5, 6});
  EXPECT_EQ(host.pointer_writes[1].pointer, 2);
  expectNear(host.pointer_writes[1].values, {7, 8, 9});
}

// A set written to a pointer in the graphical program does nothing and succeeds (its host has
// no text pointers); the callable library's tests see the names arrive.
TEST_F(CalcLinks, ASetToAPointerSucceedsInTheGraphicalProgram) {
  calc({"@POINTER( 5) = S;", "@POINTER( 0) = S;"});
  const std::vector<int32_t> numbers = shown();
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.front(), 107) << "pointer 0 is refused";
  EXPECT_TRUE(host.callsNamed({"PUTPTRVALS"}).empty());
}

// Each failure ends the section with its message; values stored before it stay.
TEST_F(CalcLinks, FailuresEndTheSectionWithTheirMessage) {
  struct Case {
    std::vector<std::string> statements;
    int32_t message;
  };
  const std::vector<Case> cases = {
      {{"P = @POINTER( 2.0000001);"}, 107},  // one pointer per target: beyond 1e-8
      {{"@POINTER( 2.5) = P;"}, 107},
      {{"P, R = @POINTER( 1);"}, 143},  // targets over different sets
      {{"P = @POINTER( 9);"}, 144},     // the host refuses the pointer
      {{"@POINTER( 1) = P, S;"}, 283},  // a set among several objects
      {{"P, R = @TEXT( " + quoted(path("data.txt")) + ");"}, 16},
      {{"P = @TEXT( " + quoted(path("missing.txt")) + ");"}, 55},
      {{"P = @TEXT( " + quoted(path("four.txt")) + ");"}, 59},
      {{"P = @TEXT( " + quoted(path("bad.txt")) + ");"}, 57},
      {{"@OLE( '', 'XR') = @WRITE( 1);"}, 226},  // no workbook is open to stand for the name
      {{"@POINTER( 1) = @TABLE( P);"}, 240},     // a table goes to a text file only
      {{"@TEXT() = @TABLE( L, 3);"}, 240},       // L has two dimensions
  };
  host.pointer_memory[1] = {1, 2, 3, 4, 5};
  file("data.txt", "1 2 3\n");
  file("four.txt", "1 2 3 4\n");
  file("bad.txt", "1 x 3\n");
  for (const Case &c : cases) {
    host.calls.clear();
    calc(c.statements);
    const std::vector<int32_t> numbers = shown();
    ASSERT_FALSE(numbers.empty()) << c.statements[0];
    EXPECT_EQ(numbers.front(), c.message) << c.statements[0];
    if (c.message == 59) {
      EXPECT_EQ(tpo->MSGINT[2], 3) << "the number of values needed";
    }
  }
}

// @TEXT reads values row by row across its targets; a text file takes the output list: "a" and
// "APPEND" append, any other mode word replaces.
TEST_F(CalcLinks, TextFilesInBothDirections) {
  file("pq.txt", "1 10\n2 20\n3 30\n");
  const std::string out = quoted(path("out.txt"));
  calc({"P, Q = @TEXT( " + quoted(path("pq.txt")) + ");",
        "@TEXT( " + out + ") = @WRITE( 'first ', 1.5, @NEWLINE( 1));",
        "@TEXT( " + out + ", 'a') = @WRITEFOR( S( I): S( I), ' ', P( I) + Q( I), @NEWLINE( 1));"});
  EXPECT_EQ(shown(), std::vector<int32_t>{});
  expectNear(values("P"), {1, 2, 3});
  expectNear(values("Q"), {10, 20, 30});
  // Numbers in the reports' form (seven significant digits by default).
  EXPECT_EQ(fileText("out.txt"), "first 1.500000\nA 11.00000\nB 22.00000\nC 33.00000\n");
  calc({"@TEXT( " + out + ", 'APPEND') = @WRITE( 'more');"});
  EXPECT_EQ(fileText("out.txt"), "first 1.500000\nA 11.00000\nB 22.00000\nC 33.00000\nmore");
  calc({"@TEXT( " + out + ", 'w') = @WRITE( 'only');"});
  EXPECT_EQ(fileText("out.txt"), "only");
}

// Named objects go to a text file as a table, one line per member; a status function as one
// value; a file that cannot be opened gives message 7.
TEST_F(CalcLinks, NamedObjectsGoToATextFileAsATable) {
  file("p.txt", "1 2 3\n");
  const std::string out = quoted(path("report.txt"));
  calc({"P = @TEXT( " + quoted(path("p.txt")) + ");", "@SOLVE();", "@TEXT( " + out + ") = S, P;",
        "@TEXT( " + out + ", 'a') = @STATUS();"});
  EXPECT_EQ(shown(), std::vector<int32_t>{});
  const std::vector<std::string> lines = fileLines("report.txt");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " A    1.000000");
  EXPECT_EQ(lines[2], " C    3.000000");
  EXPECT_EQ(lines[3], "               0") << "the status of an optimal solve";
  calc({"@TEXT( " + quoted(path("no/such/folder/r.txt")) + ") = P;"});
  const std::vector<int32_t> numbers = shown();
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.front(), 7);
}

// @TABLE( writes its table to the file the link names, as a DATA section's output does: a set's
// membership across its last dimension, in the order of dimensions asked, an attribute by member.
TEST_F(CalcLinks, TablesGoToATextFile) {
  file("p.txt", "1 2 3\n");
  const std::string out = quoted(path("tables.txt"));
  calc({"P = @TEXT( " + quoted(path("p.txt")) + ");", "@TEXT( " + out + ") = @TABLE( L);",
        "@TEXT( " + out + ", 'a') = @TABLE( L, T, S);", "@TEXT( " + out + ", 'a') = @TABLE( P);"});
  EXPECT_EQ(shown(), std::vector<int32_t>{});
  EXPECT_EQ(fileText("tables.txt"),
            "      U  V\n   A  X\n   B\n   C     X\n"
            "      A  B  C\n   U  X\n   V        X\n"
            "   A  1.000000\n   B  2.000000\n   C  3.000000\n");
}

// Text without a line feed goes out in pieces of at most 798 characters; a line feed ends a
// piece early.
TEST_F(CalcLinks, LongTextGoesOutInPieces) {
  run({"MODEL:", "SETS:", "N / 1..20 /: Y;", "ENDSETS", "MIN = @SUM( N( I): Y( I));",
       "CALC:", "@TEXT() = @WRITE( 'short', @NEWLINE( 1));",
       "@TEXT() = @WRITEFOR( N( I): '" + std::string(100, 'x') + "');", "ENDCALC", "END", "GO"});
  std::vector<size_t> pieces;
  for (const std::string &call : host.callsNamed({"TEXTOUTF"})) {
    const std::string text = call.substr(9, call.find('|') - 9);
    if (text.find('x') != std::string::npos || text == "short\r\n") {
      pieces.push_back(text.size());
    }
  }
  // "short" with the screen's line end, a carriage return and a line feed.
  EXPECT_EQ(pieces, (std::vector<size_t>{7, 798, 798, 404}));
}

// Two ranges take the output list's items in turn; three ranges for rows of two items, a range
// too small for its items and a missing range fail with their messages, after the earlier
// ranges were written.
TEST_F(CalcLinks, WorkbookRangesTakeTheOutputList) {
  makeBook();
  const std::string book = quoted(book_);
  calc({"P = @OLE( " + book + ", 'CR');",
        "@OLE( " + book + ", 'R1', 'R2') = @WRITEFOR( S( I): P( I), P( I) * 10);"});
  EXPECT_EQ(shown(), std::vector<int32_t>{});
  auto cells = readWorkbookRanges(book_, {"R1", "R2"});
  EXPECT_EQ(cells.at("R1"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(cells.at("R2"), (std::vector<std::string>{"10", "20", "30"}));
  struct Case {
    std::string statement;
    int32_t message;
  };
  const std::vector<Case> cases = {
      {"@OLE( " + book + ", 'R1', 'R2', 'XR') = @WRITEFOR( S( I): P( I), P( I));", 167},
      {"@OLE( " + book + ", 'XR', 'SMALL') = @WRITEFOR( S( I): 7, 8);", 224},
      {"@OLE( " + book + ", 'NOPE') = @WRITEFOR( S( I): P( I));", 53},
      {"P = @OLE( " + book + ", 'NUMS');", 163},
  };
  for (const Case &c : cases) {
    host.calls.clear();
    calc({c.statement});
    const std::vector<int32_t> numbers = shown();
    ASSERT_FALSE(numbers.empty()) << c.statement;
    EXPECT_EQ(numbers.front(), c.message) << c.statement;
  }
  cells = readWorkbookRanges(book_, {"XR"});
  EXPECT_EQ(cells.at("XR"), (std::vector<std::string>{"7", "7", "7"}))
      << "the range before the small one was written";
}

// Named objects go to ranges: a primitive set's names, an attribute's values, and a derived
// set's tuples, one range per parent set.
TEST_F(CalcLinks, ObjectsGoToRanges) {
  makeBook();
  const std::string book = quoted(book_);
  calc({"P = @OLE( " + book + ", 'CR');", "@OLE( " + book + ", 'R1', 'XR') = S, P;",
        "@OLE( " + book + ", 'PAIR1', 'PAIR2') = L;"});
  EXPECT_EQ(shown(), std::vector<int32_t>{});
  const auto cells = readWorkbookRanges(book_, {"R1", "XR", "PAIR1", "PAIR2"});
  EXPECT_EQ(cells.at("R1"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(cells.at("XR"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(cells.at("PAIR1"), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(cells.at("PAIR2"), (std::vector<std::string>{"U", "V"}));
}

// An attribute of a set without members defines the set as 1 to the number of values read.
TEST_F(CalcLinks, AnEmptySetTakesTheCountOfTheValuesRead) {
  makeBook();
  calc({"W = @OLE( " + quoted(book_) + ", 'NUMS');"});
  EXPECT_EQ(shown(), std::vector<int32_t>{});
  expectNear(values("W"), {5, 6, 7, 8});
}

// Two attributes of a set of four members expect eight values from the table; three rows give
// message 163 with 6 found and 8 expected.
TEST_F(CalcLinks, ATableWithTooFewValues) {
  source_.exec(
      "CREATE TABLE pairs (id INTEGER PRIMARY KEY, a DOUBLE PRECISION, b DOUBLE "
      "PRECISION)");
  source_.exec("INSERT INTO pairs (a, b) VALUES (1, 2), (3, 4), (5, 6)");
  run({"MODEL:", "SETS:", "F / 1..4 /: A, B;", "ENDSETS", "MIN = @SUM( F( I): A( I));", "CALC:",
       "A, B = @ODBC( " + quoted(source_.dsn()) + ", 'PAIRS', 'A', 'B');", "ENDCALC", "END", "GO"});
  const std::vector<int32_t> numbers = shown();
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.front(), 163);
  EXPECT_EQ(tpo->MSGINT[2], 6);
  EXPECT_EQ(tpo->MSGINT[3], 8);
}

// Scalar variables read one row of a table.
TEST_F(CalcLinks, ScalarsReadOneRow) {
  source_.exec("CREATE TABLE one (id INTEGER PRIMARY KEY, a DOUBLE PRECISION, b DOUBLE PRECISION)");
  source_.exec("INSERT INTO one (a, b) VALUES (4, 5)");
  run({"MODEL:", "MIN = Z;", "Z >= A + B;",
       "CALC:", "A, B = @ODBC( " + quoted(source_.dsn()) + ", 'ONE', 'A', 'B');", "@SOLVE();",
       "@TEXT( " + quoted(path("z.txt")) + ") = @WRITE( Z);", "ENDCALC", "END", "GO"});
  EXPECT_EQ(shown(), std::vector<int32_t>{});
  EXPECT_EQ(fileText("z.txt"), "9.000000");
}

// The compiler does not let a calculation section assign a set, but @OLE input reads members
// into sets: a primitive set from one range, empty cells left out; a derived set from one range
// per parent set or one range of tuples; ranges of different lengths give message 34, a set that
// has members already 154. (L starts empty through its condition: a derived set without one would
// hold every combination.)
TEST_F(CalcLinks, SetsTakeTheirMembersFromRanges) {
  makeBook();
  void *link = nullptr;
  ASSERT_NE(XLXINIT(&link), 0);
  ASSERT_NE(XLXOPENFILE(&link, book_.c_str()), 0);
  const std::map<std::string, std::vector<std::string>> texts = {{"NAMES", {"a", "", "c d"}},
                                                                 {"PAIR1", {"A", "B"}},
                                                                 {"PAIR2", {"U", "V"}},
                                                                 {"PAIRS", {"A", "U", "B", "V"}},
                                                                 {"SHORT", {"U"}}};
  for (const auto &[range, names] : texts) {
    std::string cells(names.size() * kNameLen, '\0');
    for (size_t k = 0; k < names.size(); ++k)
      cells.replace(k * kNameLen, names[k].size(), names[k]);
    const int count = static_cast<int>(names.size()), width = kNameLen, fill = 0;
    int written = 0, result = 0;
    XLXPUTSETMEMBERS(&link, range.c_str(), cells.data(), &count, &width, &written, &fill, &result);
    ASSERT_EQ(result, 0) << range;
  }
  XLXEXIT(&link);
  const auto members = [&](const std::string &name) {
    std::string padded = name;
    padded.resize(kNameLen, ' ');
    int32_t kind = 0, g = 0;
    FNDSYM(engine.work, tpo, padded.c_str(), &kind, &g);
    std::vector<std::string> out;
    const int32_t d = std::max(setDimension(engine.work, tpo, g), 1);
    for (int32_t m = 1; m <= setMembers(engine.work, tpo, g); ++m) {
      std::string member;
      for (int32_t c = 1; c <= d; ++c) {
        member += (c > 1 ? "." : "") + memberComponentName(engine.work, tpo, g, m, c);
      }
      out.push_back(member);
    }
    return out;
  };
  // Reads the ranges into the set with COLEGET as the executor calls it; its status.
  const auto read = [&](const std::string &set, const std::vector<std::string> &ranges) {
    std::string padded = set;
    padded.resize(kNameLen, ' ');
    int32_t kind = 0, g = 0;
    FNDSYM(engine.work, tpo, padded.c_str(), &kind, &g);
    std::vector<int32_t> indices = {g}, tags = {0};
    std::vector<std::string> arguments = {book_};
    arguments.insert(arguments.end(), ranges.begin(), ranges.end());
    for (const std::string &a : arguments) {
      int32_t blk = 0;
      EXPECT_EQ(setBlock(engine.work, tpo, kTypeChar, static_cast<int32_t>(a.size()) + 1, &blk),
                kBlkGranted);
      std::memcpy(blkBytes(engine.work, tpo, blk), a.c_str(), a.size() + 1);
      indices.push_back(blk);
      tags.push_back(XK_TEXT);
    }
    const int32_t n = 1, m = static_cast<int32_t>(arguments.size()), mode = 2;
    int32_t status = -1;
    COLEGET(engine.work, tpo, indices.data(), tags.data(), &n, &m, &mode, &status);
    for (size_t k = 1; k < indices.size(); ++k) RLSBLK(tpo, &indices[k]);
    return status;
  };
  const auto model = [&] {
    run({"MODEL:", "SETS:", "S / A B /: X;", "T / U V /;", "E;", "L( S, T) | 0 #EQ# 1;", "ENDSETS",
         "MIN = @SUM( S( I): X( I));", "END", "GO"});
  };
  model();
  EXPECT_EQ(read("E", {"NAMES"}), 0);
  EXPECT_EQ(members("E"), (std::vector<std::string>{"A", "C_D"}));
  EXPECT_EQ(read("E", {"NAMES"}), 17) << "message 154";
  EXPECT_EQ(read("L", {"PAIR1", "PAIR2"}), 0);
  EXPECT_EQ(members("L"), (std::vector<std::string>{"A.U", "B.V"}));
  model();
  EXPECT_EQ(read("L", {"PAIRS"}), 0);
  EXPECT_EQ(members("L"), (std::vector<std::string>{"A.U", "B.V"}));
  model();
  EXPECT_EQ(read("L", {"PAIR1", "SHORT"}), 12) << "message 34";
  EXPECT_TRUE(members("L").empty());
}

}  // namespace
