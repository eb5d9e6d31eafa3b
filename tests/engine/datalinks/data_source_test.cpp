// Member lists and data statements that read a workbook or a database while the model compiles:
// the members and values they give (one range per target, one range split among the targets, a
// derived set's tuples, the "1..N" form, a range longer than the first read), and the failures of
// the ranges themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine_init.h"
#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/language/db_connection.h"
#include "engine/language/ilist.h"
#include "engine/language/model_compiler.h"
#include "ext/sheetlink/sheetlink.h"
#include "tests/engine/datalinks/link_test_support.h"
#include "tests/engine/engine_fixture.h"
#include "tests/ext/dblink/test_data_source.h"
#include "tests/support/temp_folder.h"

namespace {

class CompiledSources : public ::testing::Test {
 protected:
  TestEngine e{400000};
  zktest::TempFolder folder_;
  std::string book_ = folder_.path() + "/in.xlsx";

  void TearDown() override {
    CLOSEODBC(e.tpo);
    XLXEXIT(&e.tpo->XLSESSION);
  }

  // Compiles the model text unit after unit up to END or the first failure; that status.
  int32_t compile(const std::vector<std::string> &lines) {
    int32_t status = 0;
    NEWMOD(e.work, e.tpo, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(startModelText(e.work, e.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      EXPECT_EQ(appendModelLine(e.work, e.tpo, l), TextStatus::kDone);
    }
    EXPECT_EQ(appendModelLine(e.work, e.tpo, "END"), TextStatus::kDone);
    e.tpo->CMPLEN = e.tpo->CMPREADPOS = e.tpo->CMPTXTPOS = e.tpo->CMPMARKLN = 0;
    e.tpo->CMPLINE = 1;
    EXPECT_EQ(startIlist(e.work, e.tpo), 0);
    int32_t state = kCompilerFirstState, nerr = 0;
    for (int32_t u = 0; u < 100 && nerr == 0 && state != kCompilerEndState; ++u) {
      int32_t errpos = 0, calc = 0, submodel = 0, outline = 0;
      COMPILER(e.work, e.tpo, &state, &errpos, &calc, &submodel, &outline, &nerr);
    }
    return nerr;
  }

  int32_t symbol(const std::string &name, int32_t *kind) const {
    std::string padded = name;
    padded.resize(kNameLen, ' ');
    int32_t k = 0;
    FNDSYM(e.work, e.tpo, padded.c_str(), kind, &k);
    return k;
  }
  // The members of a set, a derived member's components joined by ".".
  std::vector<std::string> members(const std::string &name) const {
    int32_t kind = 0;
    const int32_t g = symbol(name, &kind);
    EXPECT_EQ(kind, kSymSet) << name;
    std::vector<std::string> out;
    const int32_t d = std::max(setDimension(e.work, e.tpo, g), 1);
    for (int32_t m = 1; m <= setMembers(e.work, e.tpo, g); ++m) {
      std::string member;
      for (int32_t c = 1; c <= d; ++c) {
        member += (c > 1 ? "." : "") + memberComponentName(e.work, e.tpo, g, m, c);
      }
      out.push_back(member);
    }
    return out;
  }
  std::vector<double> values(const std::string &name) const {
    int32_t kind = 0;
    const int32_t k = symbol(name, &kind);
    EXPECT_EQ(kind, kSymAttribute) << name;
    const int32_t g = attributeSet(e.work, e.tpo, k);
    std::vector<double> out;
    for (int32_t m = 1; m <= setMembers(e.work, e.tpo, g); ++m) {
      out.push_back(
          getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, attributeVariable(e.work, e.tpo, g, k, m)));
    }
    return out;
  }

  // The workbook the models read, filled through the spreadsheet link and closed again.
  void makeBook() {
    bool ok = false;
    const std::string output = commandOutput(
        std::string(ZK_TEST_PYTHON) + " " + ZK_TEST_SOURCE_DIR + "/export_workbook.py make " +
            book_ +
            " 'NAMES=Out!$A$1:$A$3' 'NUMS=Out!$B$1:$B$2' 'XY=Out!$B$1:$C$2' 'PAIRS=Out!$D$1:$E$2'"
            " 'ONE=Out!$F$1' 'BIG=Out!$G$1:$G$150' 'GAP=Out!$A$1,Out!$C$1' 'TWO=Out!$D$1:$D$2'"
            " 'TRIO=Out!$H$1:$H$3' 'SOLO=Out!$I$1'",
        &ok);
    ASSERT_TRUE(ok) << output;
    ASSERT_NE(XLXINIT(&e.tpo->XLSESSION), 0);
    ASSERT_NE(XLXOPENFILE(&e.tpo->XLSESSION, book_.c_str()), 0);
    putNames("NAMES", {"a", "", "c d"});
    putNames("PAIRS", {"A", "C_D", "C_D", "A"});
    putNames("ONE", {"1..4"});
    putNumbers("XY", {1, 10, 2, 20});
    std::vector<double> big(150);
    for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<double>(k + 1);
    putNumbers("BIG", big);
    putNumbers("TRIO", {7, 8, 9});
    putNumbers("SOLO", {5});
    XLXEXIT(&e.tpo->XLSESSION);
  }
  void putNames(const char *range, const std::vector<std::string> &names) {
    std::string cells(names.size() * kNameLen, '\0');
    for (size_t k = 0; k < names.size(); ++k)
      cells.replace(k * kNameLen, names[k].size(), names[k]);
    const int count = static_cast<int>(names.size()), width = kNameLen, fill = 0;
    int written = 0, result = 0;
    XLXPUTSETMEMBERS(&e.tpo->XLSESSION, range, cells.data(), &count, &width, &written, &fill,
                     &result);
    ASSERT_EQ(result, 0) << range;
  }
  void putNumbers(const char *range, const std::vector<double> &numbers) {
    const int count = static_cast<int>(numbers.size()), fill = 0;
    int written = 0;
    ASSERT_EQ(
        XLXPUTNUMERICVALUES(&e.tpo->XLSESSION, range, numbers.data(), &count, &fill, &written), 0)
        << range;
  }
};

TEST_F(CompiledSources, WorkbookMembersAndValues) {
  makeBook();
  const std::string book = "'" + book_ + "'";
  ASSERT_EQ(
      compile({"SETS:", "S / @OLE( " + book + ", 'NAMES') /: X, Y, Z;",
               "R / @OLE( " + book + ", 'ONE') /;", "L(S, S) / @OLE( " + book + ", 'PAIRS') /;",
               "T: V;", "ENDSETS", "DATA:", "Z = @OLE( " + book + ", 'NUMS');",
               "Y, X = @OLE( " + book + ", 'XY');", "V = @OLE( " + book + ", 'BIG');", "ENDDATA"}),
      0);
  EXPECT_EQ(members("S"), (std::vector<std::string>{"A", "C_D"})) << "blank cells left out";
  EXPECT_EQ(members("R"), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(members("L"), (std::vector<std::string>{"A.C_D", "C_D.A"}));
  EXPECT_EQ(values("Z"), (std::vector<double>{1, 2}));
  // One range split among two targets: a column each.
  EXPECT_EQ(values("Y"), (std::vector<double>{1, 2}));
  EXPECT_EQ(values("X"), (std::vector<double>{10, 20}));
  // 150 values: more than the first read takes; the empty set becomes 1..150.
  const std::vector<double> big = values("V");
  ASSERT_EQ(big.size(), 150u);
  EXPECT_EQ(big.back(), 150);
  EXPECT_EQ(e.tpo->NEXTINPUT, 6) << "each source is outside input";
}

TEST_F(CompiledSources, WorkbookRangeFailures) {
  makeBook();
  const std::string book = "'" + book_ + "'";
  struct Case {
    std::string declaration;
    int32_t status;
    std::string shown;  // MSGTEXT2
  };
  const Case cases[] = {
      {"S / @OLE( " + book + ", 'NONE') /;", 3, "NONE"},
      {"G / @OLE( " + book + ", 'GAP') /;", 17, "GAP"},
      {"L(I, I) / @OLE( " + book + ", 'ONE', 'TWO') /;", 24, ""},
      {"S: X; ENDSETS DATA: X = @OLE( " + book + ", 'NONE');", 44, ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(compile({"SETS:", "I / A C_D /;", c.declaration}), c.status) << c.declaration;
    if (!c.shown.empty()) {
      EXPECT_EQ(std::string(e.tpo->MSGTEXT2, c.shown.size()), c.shown) << c.declaration;
    }
    XLXEXIT(&e.tpo->XLSESSION);
  }
}

// A left-out workbook is the one open in the spreadsheet program, for a source and a destination.
TEST_F(CompiledSources, OpenWorkbookStandsForALeftOutOne) {
  makeBook();
  ASSERT_NE(XLXINIT(&e.tpo->XLSESSION), 0);
  ASSERT_NE(XLXOPENFILE(&e.tpo->XLSESSION, book_.c_str()), 0);
  ASSERT_EQ(compile({"SETS:", "S / A B /: X;", "ENDSETS", "DATA:", "X = @OLE( , 'NUMS');",
                     "@OLE( , 'OUT') = X;", "ENDDATA"}),
            0);
  EXPECT_EQ(values("X"), (std::vector<double>{1, 2}));
  std::string arguments;
  for (int32_t k = 5; k <= e.tpo->OUTOPSCNT; ++k) {
    arguments += static_cast<char>(getBlkInt(e.work, e.tpo, e.tpo->OUTOPSBLK, k));
  }
  EXPECT_EQ(arguments, book_ + std::string(1, '\0') + "OUT" + std::string(3, '\0'))
      << "workbook and range, the closing 0, the section end";
}

// Two values for three members: a range gives every element its own value, where one value
// written in the statement would fill them all.
TEST_F(CompiledSources, WorkbookValuesForEveryElement) {
  makeBook();
  EXPECT_EQ(compile({"SETS:", "S / A B C /: X;", "ENDSETS",
                     "DATA:", "X = @OLE( '" + book_ + "', 'NUMS');", "ENDDATA"}),
            153);
  EXPECT_EQ(std::string(e.tpo->MSGTEXT2, 2), "X ");
  EXPECT_EQ(e.tpo->MSGINT[2], 2) << "found";
  EXPECT_EQ(e.tpo->MSGINT[3], 3) << "expected";
}

// Targets on sets of different sizes: each takes its own range, as in a statement of its own.
TEST_F(CompiledSources, WorkbookTargetsOfDifferentSizes) {
  makeBook();
  const std::string book = "'" + book_ + "'";
  ASSERT_EQ(compile({"SETS:", "S / A B /: X;", "T / P Q R /: Y;", "ENDSETS",
                     "DATA:", "Y, X, C = @OLE( " + book + ", 'TRIO', 'NUMS', 'SOLO');", "ENDDATA"}),
            0);
  EXPECT_EQ(values("Y"), (std::vector<double>{7, 8, 9}));
  EXPECT_EQ(values("X"), (std::vector<double>{1, 2}));
  int32_t kind = 0;
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, symbol("C", &kind)), 5);
}

// Each target's range is checked against that target's own size, and the message names it.
TEST_F(CompiledSources, WorkbookTargetOfDifferentSizeShortOfValues) {
  makeBook();
  EXPECT_EQ(compile({"SETS:", "S / A B /: X;", "T / P Q R /: Y;", "ENDSETS",
                     "DATA:", "X, Y = @OLE( '" + book_ + "', 'NUMS', 'NUMS');", "ENDDATA"}),
            153);
  EXPECT_EQ(std::string(e.tpo->MSGTEXT2, 2), "Y ");
  EXPECT_EQ(e.tpo->MSGINT[2], 2) << "found";
  EXPECT_EQ(e.tpo->MSGINT[3], 3) << "expected";
}

TEST_F(CompiledSources, DatabaseMembersAndValues) {
  zktest::TestDataSource source;
  ASSERT_EQ(source.start(zktest::DataSourceKind::kSQLite), "");
  source.exec("CREATE TABLE S (S TEXT, X DOUBLE PRECISION)");
  source.exec("INSERT INTO S VALUES ('p', 1.5), ('q', 2.5), ('r', 3.5)");
  source.exec("CREATE TABLE TW (T TEXT, W DOUBLE PRECISION, U DOUBLE PRECISION)");
  source.exec("INSERT INTO TW VALUES ('k1', 10, 100), ('k2', 20, 200)");
  const std::string dsn = "'" + std::string(source.dsn()) + "'";
  ASSERT_EQ(compile({"SETS:", "S / @ODBC( " + dsn + ") /: X;", "T: W, U;", "ENDSETS",
                     "DATA:", "X = @ODBC( " + dsn + ");", "T, W, U = @ODBC( " + dsn + ", 'TW');",
                     "ENDDATA"}),
            0);
  EXPECT_EQ(members("S"), (std::vector<std::string>{"P", "Q", "R"}));
  EXPECT_EQ(values("X"), (std::vector<double>{1.5, 2.5, 3.5}));
  EXPECT_EQ(members("T"), (std::vector<std::string>{"K1", "K2"}));
  EXPECT_EQ(values("W"), (std::vector<double>{10, 20}));
  EXPECT_EQ(values("U"), (std::vector<double>{100, 200}));
  // A column the table does not have: the database's reason goes with message 38.
  EXPECT_EQ(compile({"SETS:", "S / @ODBC( " + dsn + ", 'S', 'NOPE') /;", "ENDSETS"}), 28);
  EXPECT_NE(std::string(e.tpo->MSGTEXT2, 20), std::string(20, ' '));
}

}  // namespace
