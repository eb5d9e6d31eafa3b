// The text report writer on the solved small model: the cells every output kind gives, the
// statuses of objects that cannot be reported, and the report's lines (widths and alignment,
// infinite values, wrapped rows, headings, files replaced or appended to); then @TEXT reports
// of model objects after GO, sharing one open file with the run's other operations.
#include "engine/datalinks/text_report.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/file_table.h"
#include "engine/core/workmem.h"
#include "tests/engine/command_fixture.h"
#include "tests/engine/datalinks/link_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

struct Object {
  std::string name;
  int32_t kind;
};

// The gathered table: every cell as its text, or "#" and the number's shortest text.
struct Table {
  int32_t status = -1;
  int32_t rows = 0;
  int32_t cells = 0;
  std::vector<int32_t> per_object;
  std::vector<int32_t> widths;
  std::vector<std::string> cells_shown;
};

std::string numberText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return "#" + std::string(text, result.ptr);
}

class TextReportTest : public LinkModel {
 protected:
  zktest::TempFolder folder_;

  std::string path(const std::string &name) const { return folder_.path() + "/" + name; }

  std::vector<std::string> lines(const std::string &name) const {
    std::ifstream in(path(name));
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
  }

  // The names one after another with their end positions, and the kinds.
  static void list(const std::vector<Object> &objects, std::string *names,
                   std::vector<int32_t> *ends, std::vector<int32_t> *kinds) {
    for (const Object &o : objects) {
      *names += o.name;
      ends->push_back(static_cast<int32_t>(names->size()));
      kinds->push_back(o.kind);
    }
  }

  Table cells(const std::vector<Object> &objects, const double *numbers = nullptr,
              int32_t special = 0) {
    std::string names;
    std::vector<int32_t> ends, kinds;
    list(objects, &names, &ends, &kinds);
    const int32_t count = special != 0 ? special : static_cast<int32_t>(objects.size());
    int32_t kind_blk = 0, ref_blk = 0, per_object_blk = 0, text_blk = 0, value_blk = 0;
    int32_t width_blk = 0;
    Table t;
    RPTCELLS(e.work, e.tpo, &count, names.c_str(), ends.data(), kinds.data(), &kind_blk, &ref_blk,
             &per_object_blk, &text_blk, &value_blk, &width_blk, &t.rows, &t.cells, numbers,
             &t.status);
    const int32_t objects_made = isLiveBlock(e.tpo, per_object_blk) ? (count < 0 ? 1 : count) : 0;
    for (int32_t k = 1; k <= objects_made; ++k) {
      t.per_object.push_back(getBlkInt(e.work, e.tpo, per_object_blk, k));
    }
    for (int32_t p = 1; p <= t.cells && isLiveBlock(e.tpo, width_blk); ++p) {
      t.widths.push_back(getBlkInt(e.work, e.tpo, width_blk, p));
    }
    for (int64_t c = 1; c <= int64_t{t.rows} * t.cells; ++c) {
      const int32_t ref = getBlkInt(e.work, e.tpo, ref_blk, c);
      t.cells_shown.push_back(getBlkInt(e.work, e.tpo, kind_blk, c) == kCellText
                                  ? std::string(blkBytes(e.work, e.tpo, text_blk) + ref - 1)
                                  : numberText(getBlkDbl(e.work, e.tpo, value_blk, ref)));
    }
    for (int32_t *blk : {&kind_blk, &ref_blk, &per_object_blk, &text_blk, &value_blk, &width_blk}) {
      RLSBLK(e.tpo, blk);
    }
    return t;
  }

  // TXTRPT of the objects to the file (empty: the screen), messages shown unless asked not to;
  // the status.
  int32_t report(const std::vector<Object> &objects, const std::string &file, char mode = 'w',
                 int32_t heading_mode = -1, const std::string &headings = "", int32_t special = 0,
                 int32_t messages = 1) {
    std::string names;
    std::vector<int32_t> ends, kinds;
    list(objects, &names, &ends, &kinds);
    const int32_t count = special != 0 ? special : static_cast<int32_t>(objects.size());
    const int32_t progress = 1;
    int32_t status = -1;
    TXTRPT(e.work, e.tpo, file.c_str(), &mode, &count, names.c_str(), ends.data(), kinds.data(),
           &heading_mode, headings.c_str(), &progress, &heading_blk, &heading_count, &line_count,
           &messages, nullptr, &status);
    return status;
  }

  void TearDown() override { RLSBLK(e.tpo, &heading_blk); }

  int32_t heading_blk = 0;
  int32_t heading_count = 0;
  int32_t line_count = 0;
};

// The member names of a set (a derived set's one per parent) and a text literal repeated on
// every row beside the values of an attribute; a literal or a scalar alone makes one row.
TEST_F(TextReportTest, SetsLiteralsAndAttributesSideBySide) {
  Table t = cells({{"I", kReportSet}, {"X", kReportAttribute}});
  EXPECT_EQ(t.status, kReportDone);
  EXPECT_EQ(t.rows, 2);
  EXPECT_EQ(t.per_object, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(t.widths, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(t.cells_shown, (std::vector<std::string>{"A", "#1", "B", "#0"}));

  t = cells({{"IJ", kReportSet}, {"total", kReportLiteral}, {"FLOW", kReportAttribute}});
  EXPECT_EQ(t.per_object, (std::vector<int32_t>{2, 1, 1}));
  EXPECT_EQ(t.widths, (std::vector<int32_t>{1, 1, 5, 0}));
  // FLOW( A, Q) = 1e-7 is not above the report zero tolerance.
  EXPECT_EQ(t.cells_shown,
            (std::vector<std::string>{"A", "Q", "total", "#0", "B", "P", "total", "#4"}));

  EXPECT_EQ(cells({{"alone", kReportLiteral}}).cells_shown, std::vector<std::string>{"alone"});
  EXPECT_EQ(cells({{"Z0", kReportPrimal}, {"z0", kReportReducedCost}}).cells_shown,
            (std::vector<std::string>{"#5", "#0.5"}));
}

// Every output kind of variables and rows: values, bounds (a free variable's as minus and plus
// infinity), types, classes, printable names, index names, row types; rows given by number.
TEST_F(TextReportTest, EveryKindOfVariablesAndRows) {
  const double inf = e.tpo->BIGNUM;
  struct Case {
    const char *name;
    int32_t kind;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"Y", kReportAttribute, {"#0", "#-3"}},
      {"X", kReportAttribute + 2, {"#2", "#1e+30"}},  // X( B) is fixed
      {"Z0", kReportVarRangeDown, {"#10"}},
      {"X", kReportAttrLower, {numberText(-inf), "#0"}},
      {"X", kReportAttrUpper, {numberText(inf), numberText(inf)}},
      {"Z0", kReportVarLower, {"#0"}},
      {"Z0", kReportVarUpper, {"#9"}},
      {"X", kReportAttrType, {"C", "C"}},
      {"Z0", kReportVarType, {"I"}},
      {"X", kReportAttrClass, {"L", "F"}},
      {"FLOW", kReportAttrClass, {"L", "N"}},
      {"Z0", kReportVarClass, {"L"}},
      {"X", kReportElementName, {"X( A)", "X( B)"}},
      {"DEM", kReportSlack, {"#3", "#-4"}},
      {"DEM", kReportRowDual, {"#2", "#0"}},
      // The range store keeps generated rows 1 and 3 after the objective's entry.
      {"DEM", kReportRowRangeUp, {"#2", "#4"}},
      {"DEM", kReportRowRangeDown, {"#20", "#40"}},
      {"TOTAL", kReportRowRangeUp, {"#1e+30"}},
      {"DEM", kReportRowIndex, {"B", "A"}},
      {"DEM", kReportRowType, {"<", ">"}},
      {"TOTAL", kReportRowType, {"MAX"}},
      {"DEM", kReportRowClass, {"L", "L"}},
      {"TOTAL", kReportRowClass, {"N"}},
      {"DEM", kReportElementName, {"DEM( B)", "DEM( A)"}},
      {"7", kReportSlack, {"#0"}},
      {"7", kReportRowIndex, {"7"}},
      {"7", kReportRowClass, {"F"}},
      {"7", kReportElementName, {"7"}},
  };
  for (const Case &c : cases) {
    const Table t = cells({{c.name, c.kind}});
    EXPECT_EQ(t.status, kReportDone) << c.name << " " << c.kind;
    EXPECT_EQ(t.cells_shown, c.shown) << c.name << " " << c.kind;
  }
}

// A number object repeats its value on every row; the special values make one number cell.
TEST_F(TextReportTest, NumbersAndSpecialValues) {
  const double numbers[] = {7.5, 9.25};
  EXPECT_EQ(cells({{"I", kReportSet}, {"2", kReportNumber}}, numbers).cells_shown,
            (std::vector<std::string>{"A", "#9.25", "B", "#9.25"}));
  e.tpo->SOLVSTAT = 4;  // the solver library's infeasible status: engine status code 2
  const Table status = cells({}, nullptr, -1);
  EXPECT_EQ(status.status, kReportDone);
  EXPECT_EQ(status.per_object, std::vector<int32_t>{1});
  EXPECT_EQ(status.cells_shown, std::vector<std::string>{"#2"});
}

// Objects that cannot be reported: the status, and the name or names the message shows.
TEST_F(TextReportTest, ObjectsThatCannotBeReported) {
  struct Case {
    std::vector<Object> objects;
    int32_t status;
  };
  const std::vector<Case> cases = {
      {{{"NONE", kReportPrimal}}, kReportUnknownName},
      {{{"Z0", kReportAttribute}}, kReportUnknownName},  // a scalar is not an attribute
      {{{"I", kReportAttribute}}, kReportUnknownName},
      {{{"X", kReportSet}}, kReportUnknownName},
      {{{"1", kReportSlack}}, kReportUnknownName},       // row 1 has a name
      {{{"13", kReportSlack}}, kReportUnknownName},      // there are 12 rows
      {{{"7X", kReportSlack}}, kReportUnknownName},      // not a number
      {{{"X", kReportSlack}}, kReportRowsRefused},       // an attribute has no rows
      {{{"7", kReportRowRangeUp}}, kReportSubstituted},  // row 7 is not in the generated model
      {{{"2", kReportNumber}}, kReportUnknownName},      // no numbers given
      {{{"X", 27}}, kReportUnknownName},
      {{{"I", kReportElementName}}, kReportUnknownName},  // a set has no elements of its own
  };
  for (const Case &c : cases) {
    EXPECT_EQ(cells(c.objects).status, c.status) << c.objects.front().name;
  }
  EXPECT_EQ(cells({{"NONE", kReportPrimal}}).rows, 0);
  EXPECT_EQ(std::string(e.tpo->CMDLINE, 5), "NONE ");

  EXPECT_EQ(cells({{"X", kReportAttribute}, {"Z0", kReportPrimal}}).status, kReportLengths);
  EXPECT_EQ(std::string(e.tpo->MSGTEXT2, 6), "Z0   X");

  e.tpo->RNGTHRESH = 1;  // DEM( B) substituted
  EXPECT_EQ(cells({{"DEM", kReportRowRangeDown}}).status, kReportSubstituted);
  EXPECT_EQ(cells({{"DEM", kReportSlack}}).status, kReportDone);
  e.tpo->RNGTHRESH = 0;

  e.tpo->DUALCO = 1;
  EXPECT_EQ(cells({{"X", kReportAttribute + 3}}).status, kReportNoRanges);
  EXPECT_EQ(cells({{"7", kReportRowRangeDown}}).status, kReportNoRanges);
  EXPECT_EQ(cells({{"X", kReportAttribute + 1}}).status, kReportDone);
  e.tpo->DUALCO = 0;
  EXPECT_EQ(cells({{"X", kReportAttribute + 1}}).status, kReportNoDuals);
  EXPECT_EQ(cells({{"7", kReportRowDual}}).status, kReportNoDuals);
  e.tpo->DUALCO = 2;
  e.tpo->NGENINT = 1;  // no ranges of variables in a model with integer variables
  EXPECT_EQ(cells({{"Z0", kReportVarRangeUp}}).status, kReportNoRanges);
  EXPECT_EQ(cells({{"DEM", kReportRowRangeUp}}).status, kReportDone);

  giveFamilyIndices(1, 33);
  EXPECT_EQ(cells({{"DEM", kReportSlack}}).status, kReportRowsRefused);
}

// Texts left-aligned in the longest text's width, numbers right-aligned in the report's numeric
// width (digits of precision + 8, their ends kept clear of the exponent's place), infinite values
// as words; special values as whole numbers or formatted without the infinity test.
TEST_F(TextReportTest, LinesOfTheReport) {
  e.tpo->PRECIS = 7;
  ASSERT_EQ(report({{"IJ", kReportSet},
                    {"FLOW", kReportAttribute},
                    {"X", kReportAttrLower},
                    {"X", kReportAttrUpper}},
                   path("out.txt")),
            kReportDone);
  EXPECT_EQ(lines("out.txt"),
            (std::vector<std::string>{" A Q    0.000000           -INFINITY       +INFINITY",
                                      " B P    4.000000        0.000000           +INFINITY"}));
  EXPECT_EQ(line_count, 2);

  e.tpo->SOLVPROGD[3] = 1e30;  // the objective bound
  size_t first = host.screen.size();
  ASSERT_EQ(report({}, "", 'w', -1, "", -4), kReportDone);
  EXPECT_EQ(screenFrom(first), std::vector<std::string>{"   0.1000000E+31"});
  e.tpo->ITERS = 12;
  first = host.screen.size();
  ASSERT_EQ(report({}, "", 'w', -1, "", -2), kReportDone);
  EXPECT_EQ(screenFrom(first), std::vector<std::string>{"              12"});
}

// A row wider than the line continues on further lines, and so do the headings; every line is
// counted, and the heading lines are recorded by their line numbers.
TEST_F(TextReportTest, WideRowsAndHeadingsContinueOnFurtherLines) {
  e.tpo->PRECIS = 7;
  e.tpo->LINLEN = 64;
  line_count = 10;  // lines the caller wrote before
  ASSERT_EQ(report({{"I", kReportSet},
                    {"X", kReportAttribute},
                    {"Y", kReportAttribute},
                    {"X", kReportAttribute},
                    {"Y", kReportAttribute}},
                   path("wide.txt"), 'w', 1),
            kReportDone);
  const std::string gap15(15, ' ');
  EXPECT_EQ(
      lines("wide.txt"),
      (std::vector<std::string>{" I" + gap15 + "X" + gap15 + "Y" + gap15 + "X", gap15 + "Y",
                                " A    1.000000        0.000000        1.000000", "    0.000000",
                                " B    0.000000       -3.000000        0.000000", "   -3.000000"}));
  EXPECT_EQ(line_count, 16);
  EXPECT_EQ(heading_count, 2);
  ASSERT_GE(blkWords(e.tpo, heading_blk), 2);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, heading_blk, 1), 11);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, heading_blk, 2), 12);
}

// Headings from 32-character cells, trailing blanks dropped; a heading at least as long as its
// field widens the field's last cell, and the data below follow it.
TEST_F(TextReportTest, HeadingsWidenTheirFields) {
  e.tpo->PRECIS = 7;
  std::string headings(64, ' ');
  headings.replace(0, 6, "MEMBER");
  headings.replace(32, 5, "VALUE");
  ASSERT_EQ(
      report({{"I", kReportSet}, {"X", kReportAttribute}}, path("head.txt"), 'w', 2, headings),
      kReportDone);
  EXPECT_EQ(lines("head.txt"),
            (std::vector<std::string>{" MEMBER" + std::string(11, ' ') + "VALUE",
                                      " A         1.000000", " B         0.000000"}));
  EXPECT_EQ(heading_count, 1);
}

// A text wider than any line is written whole, in pieces that fill lines of their own.
TEST_F(TextReportTest, TextsWiderThanTheLineAreNotCut) {
  e.tpo->PRECIS = 7;
  e.tpo->LINLEN = 64;
  const std::string text = std::string(60, 'a') + std::string(40, 'b');
  ASSERT_EQ(report({{text, kReportLiteral}, {"Z0", kReportPrimal}}, path("long.txt")), kReportDone);
  EXPECT_EQ(lines("long.txt"), (std::vector<std::string>{" " + text.substr(0, 63),
                                                         " " + text.substr(63) + "    5.000000"}));
  EXPECT_EQ(line_count, 2);
}

// Mode "a" or "A" appends to the file, any other mode replaces it; an output file that the run
// holds open is written through its handle, neither truncated nor closed.
TEST_F(TextReportTest, FilesAreReplacedAppendedOrSharedWithTheRun) {
  for (const char mode : {'a', 'A', 'w', 'x'}) {
    std::ofstream(path("keep.txt")) << "before\n";
    ASSERT_EQ(report({{"Z0", kReportVarType}}, path("keep.txt"), mode), kReportDone);
    const std::vector<std::string> expected = mode == 'a' || mode == 'A'
                                                  ? std::vector<std::string>{"before", " I"}
                                                  : std::vector<std::string>{" I"};
    EXPECT_EQ(lines("keep.txt"), expected) << mode;
  }

  const std::string name = path("shared.txt");
  std::FILE *file = CFOPEN(name.c_str(), "w+");
  ASSERT_NE(file, nullptr);
  int64_t handle = reinterpret_cast<int64_t>(file);
  const int32_t to_nul = 0, none = 0;
  ASSERT_EQ(ADDFILE(e.tpo, name.c_str(), &to_nul, &handle), 0);
  CFPUTTEXT("first\n", &file);
  ASSERT_EQ(report({{"Z0", kReportVarType}}, name, 'w'), kReportDone);
  EXPECT_GT(FINDFILE(e.tpo, name.c_str(), &to_nul), 0);
  CFPUTTEXT("last\n", &file);
  CLSFILES(e.tpo, &none);
  EXPECT_EQ(lines("shared.txt"), (std::vector<std::string>{"first", " I", "last"}));
}

// With the message flag every failure shows its message; without it, none. A file that does
// not open leaves its name for message 48.
TEST_F(TextReportTest, FailuresAndTheirMessages) {
  struct Case {
    std::vector<Object> objects;
    int32_t status;
    int32_t message;
  };
  const std::vector<Case> cases = {
      {{{"NONE", kReportPrimal}}, kReportUnknownName, 102},
      {{{"X", kReportAttribute}, {"Z0", kReportPrimal}}, kReportLengths, 143},
      {{{"X", kReportSlack}}, kReportRowsRefused, 142},
      {{{"7", kReportRowRangeUp}}, kReportSubstituted, 141},
  };
  for (const Case &c : cases) {
    host.calls.clear();
    EXPECT_EQ(report(c.objects, path("f.txt")), c.status);
    EXPECT_EQ(host.messageNumbers(), std::vector<int32_t>{c.message}) << c.status;
    host.calls.clear();
    EXPECT_EQ(report(c.objects, path("f.txt"), 'w', -1, "", 0, 0), c.status);
    EXPECT_TRUE(host.messageNumbers().empty()) << c.status;
  }
  host.calls.clear();
  const std::string missing = path("no/such/folder.txt");
  EXPECT_EQ(report({{"Z0", kReportPrimal}}, missing), kReportNoFile);
  EXPECT_EQ(host.messageNumbers(), std::vector<int32_t>{48});
  EXPECT_EQ(std::string(e.tpo->MSGTEXT, missing.size()), missing);
  EXPECT_FALSE(std::filesystem::exists(path("no")));
}

// @TEXT reports of model objects after GO: values, dual values and ranges, member names, text
// literals and special values; the report and the run's list-form writes to the same file follow
// one another through one handle.
class TextReportAfterSolve : public CommandTest {
 protected:
  void SetUp() override { CREATEZUNKA(tpo); }

  // Sets S of three members with X and C, C = 1 2 3, X(I) >= C(I) + 1 (X = 2 3 4 at the optimum)
  // with the given DATA output statements, solved with dual and range computations (or the
  // dual-computations setting given).
  void solve(const std::vector<std::string> &outputs, int32_t dual_computations = 2) {
    std::vector<std::string> lines = {"SET DUALCO " + std::to_string(dual_computations),
                                      "SET TERSEO 2",
                                      "MODEL:",
                                      "SETS:",
                                      "S / A B C /: X, C;",
                                      "ENDSETS",
                                      "MIN = @SUM( S( I): C( I) * X( I));",
                                      "@FOR( S( I): [LOW] X( I) >= C( I) + 1);",
                                      "DATA:",
                                      "C = 1 2 3;"};
    lines.insert(lines.end(), outputs.begin(), outputs.end());
    for (const std::string l : {"ENDDATA", "END", "GO"}) lines.push_back(l);
    run(lines);
  }

  std::string quoted(const std::string &name) const { return "'" + path(name) + "'"; }
};

TEST_F(TextReportAfterSolve, ReportsShareTheFileWithTheOtherOperations) {
  const std::string file = quoted("out.txt");
  solve({"@TEXT( " + file + ") = @WRITE( 'first', @NEWLINE( 1));",
         "@TEXT( " + file + ") = 'x', S, X, @DUAL( LOW), @RANGEU( LOW), @RANGED( X);",
         "@TEXT( " + file + ") = @STATUS();", "@TEXT( " + file + ") = @WRITE( 'last');"});
  EXPECT_EQ(messages(), std::vector<int32_t>{});
  // The dual prices of ">=" rows of a minimisation are negative.
  EXPECT_EQ(fileLines("out.txt"),
            (std::vector<std::string>{
                "first", " x A    2.000000       -1.000000       0.1000000E+31    1.000000",
                " x B    3.000000       -2.000000       0.1000000E+31    2.000000",
                " x C    4.000000       -3.000000       0.1000000E+31    3.000000",
                "               0", "last"}));

  // A report that opens the file itself leaves it open for the later operations of the run,
  // which continue it even in the replacing mode.
  solve({"@TEXT( " + quoted("report.txt") + ") = S;",
         "@TEXT( " + quoted("report.txt") + ", 'w') = @WRITE( 'after');"});
  EXPECT_EQ(fileLines("report.txt"), (std::vector<std::string>{" A", " B", " C", "after"}));
}

// A report that cannot be made leaves its file as it was.
TEST_F(TextReportAfterSolve, AFailedReportLeavesItsFileAlone) {
  std::ofstream(path("kept.txt")) << "kept\n";
  solve({"@TEXT( " + quoted("kept.txt") + ") = S, @DUAL( X);"}, 0);
  EXPECT_EQ(messages(), (std::vector<int32_t>{140, 136, 134}));
  EXPECT_EQ(fileLines("kept.txt"), std::vector<std::string>{"kept"});
}

// A report that fails stops the run: its message, 136 with the writer's status, then 134; what
// was written stays, the later operations are not started.
TEST_F(TextReportAfterSolve, AFailedReportStopsTheRun) {
  run({"MODEL:", "SETS:", "S / A B C /: X;", "T / P Q /: Y;", "ENDSETS",
       "MIN = @SUM( S: X) + @SUM( T: Y);", "DATA:", "@TEXT( " + quoted("first.txt") + ") = S, X;",
       "@TEXT() = X, Y;", "@TEXT( " + quoted("third.txt") + ") = T, Y;", "ENDDATA", "END", "GO"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{143, 136, 134}));
  EXPECT_EQ(fileLines("first.txt").size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(path("third.txt")));
  EXPECT_TRUE(screenHas("     Y   X"));
  EXPECT_TRUE(screenHas("  Error (7) performing @TEXT() output operation."));
}

}  // namespace
