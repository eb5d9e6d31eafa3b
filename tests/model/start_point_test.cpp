// Branching priorities and start points: given as arrays, handed back, and read from priority
// and start-point files (with the basis a start-point file may carry).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/mps_test_files.h"

namespace {

// Three columns x1, x2, x3 (bounds 0..10) and two rows r1 (L) and r2 (G):
//   r1: x1 + x2 <= 8,  r2: x2 + x3 >= 1.
LpData named_lp() {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.costs = {1, 1, 1};
  lp.rhs = {8, 1};
  lp.types = "LG";
  // Column j owns positions begins[j] to begins[j + 1] - 1 of rows and values, so begins has one
  // entry more than there are columns. x2 (j = 1) owns positions 1 and 2: one entry in r1 and one
  // in r2.
  lp.begins = {0, 1, 3, 4};
  lp.rows = {0, 0, 1, 1};
  lp.values = {1, 1, 1, 1};
  lp.lower = {0, 0, 0};
  lp.upper = {10, 10, 10};
  return lp;
}

// Appends instead of replacing, so a test can search everything logged since the string was last
// cleared. user_data has to be the std::string given when the function was registered.
int collect_log(void *, const char *text, void *user_data) {
  *static_cast<std::string *>(user_data) += text;
  return 0;
}

struct StartPointTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(named_lp().load(model), 0);
    // The name arrays are declared as char * without const, hence the casts on the literals. The
    // readers of both file kinds find rows and columns by these names.
    char *rows[] = {const_cast<char *>("r1"), const_cast<char *>("r2")};
    char *cols[] = {const_cast<char *>("x1"), const_cast<char *>("x2"), const_cast<char *>("x3")};
    ASSERT_EQ(
        ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, rows, cols, nullptr), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  }
  // Reads the model's own array, so it may only be called while priorities are loaded: after a
  // null load the pointer is null. The 3 is the column count of named_lp().
  std::vector<int> priorities() {
    return std::vector<int>(model->var_priorities, model->var_priorities + 3);
  }
  std::vector<double> start() {
    // Starts from -1 so that an entry the getter does not write shows up in the comparison.
    std::vector<double> x(3, -1.0);
    EXPECT_EQ(ZKgetVarStartPoint(model, x.data()), 0);
    return x;
  }
  // Uses one fixed file name, so a test has to finish reading one text before it writes the next.
  std::string file(const std::string &text) { return dir.write("input.txt", text); }

  std::string log;
  zktest::TempFolder dir;
};

TEST_F(StartPointTest, NegativePriorityRefusesTheArrayAndChangesNothing) {
  // The refused value sits in the middle of the array: a loader that stored entries while checking
  // them would leave the 3 behind in the first place.
  int first[] = {1, 2, 3}, second[] = {3, -1, 5};
  EXPECT_EQ(ZKloadVarPriorities(model, second), 2012);
  EXPECT_EQ(model->var_priorities, nullptr);
  ASSERT_EQ(ZKloadVarPriorities(model, first), 0);
  EXPECT_EQ(ZKloadVarPriorities(model, second), 2012);
  EXPECT_EQ(priorities(), (std::vector<int>{1, 2, 3}));
  // A null array is a valid request that drops the priorities, while a null model is an error.
  EXPECT_EQ(ZKloadVarPriorities(model, nullptr), 0);
  EXPECT_EQ(model->var_priorities, nullptr);
  EXPECT_EQ(ZKloadVarPriorities(nullptr, first), 2010);
}

TEST_F(StartPointTest, PriorityFileLines) {
  struct Case {
    const char *text;
    std::vector<int> expected;
    int rc;
  };
  // Columns without a usable value end at 0, whether the line is missing, negative, not a number
  // or has a name alone. The later of two lines for one column wins, so x2 gets 9. An unknown name
  // stops the reading: x1 keeps its 4, and x3 after it stays 0.
  const Case cases[] = {
      {"x1 7\n", {7, 0, 0}, 0},
      {"  x1   7  \n x3 2\n", {7, 0, 2}, 0},
      {"x1 0\n", {0, 0, 0}, 0},
      {"x1 -4\n", {0, 0, 0}, 0},
      {"x1 word\nx2\n\n", {0, 0, 0}, 0},
      {"x2 3\nx2 9\n", {0, 9, 0}, 0},
      {"x1 4\nnone 5\nx3 6\n", {4, 0, 0}, 2068},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Ones instead of zeros, so that a 0 in the result proves that reading a file resets the
    // earlier priorities.
    int earlier[] = {1, 1, 1};
    ASSERT_EQ(ZKloadVarPriorities(model, earlier), 0);
    EXPECT_EQ(ZKreadVarPriorities(model, file(c.text).c_str()), c.rc);
    EXPECT_EQ(priorities(), c.expected);
    // The name lookup must not stay marked as built after the call, and this holds for the file
    // with the unknown name as well.
    EXPECT_EQ(model->var_hash_built, 0);
  }
}

TEST_F(StartPointTest, MissingPriorityFileKeepsThePriorities) {
  int earlier[] = {1, 2, 3};
  ASSERT_EQ(ZKloadVarPriorities(model, earlier), 0);
  // Unlike an unknown name inside a file, a file that cannot be opened is reported before the old
  // priorities are reset.
  EXPECT_EQ(ZKreadVarPriorities(model, (dir.path() + "/none").c_str()), 2002);
  EXPECT_EQ(priorities(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ZKreadVarPriorities(model, nullptr), 2010);
}

TEST_F(StartPointTest, StartPointIsLoadedAndHandedBack) {
  EXPECT_EQ(ZKgetVarStartPoint(model, nullptr), 2010);
  double out[3];
  EXPECT_EQ(ZKgetVarStartPoint(model, out), 2009);
  // The -2 lies outside the column bounds 0..10. It comes back unchanged, so the start point is
  // neither clipped nor refused.
  double point[] = {1.5, -2, 3};
  ASSERT_EQ(ZKloadVarStartPoint(model, point), 0);
  EXPECT_EQ(start(), (std::vector<double>{1.5, -2, 3}));
  // Loading null removes the start point, and the getter then answers 2009 as it did before the
  // first load.
  ASSERT_EQ(ZKloadVarStartPoint(model, nullptr), 0);
  EXPECT_EQ(ZKgetVarStartPoint(model, out), 2009);
}

TEST_F(StartPointTest, StartPointFileValues) {
  struct Case {
    const char *text;
    std::vector<double> expected;
    int rc;
  };
  // Values not given in the file become 0, and the order of the lines does not matter: the second
  // case sets x3 first and x1 last. Text that is no number reads as 0. An unknown name gives 2068
  // among the first n values and 2069 after them; the values read up to there are kept in both
  // cases.
  const Case cases[] = {
      {"x1 1.5\nx2 2\nx3 -3e1\n", {1.5, 2, -30}, 0},
      {"! comment\n  * another\nx3 4\n\nx1\nx1 +5\n", {5, 0, 4}, 0},
      {"x1 abc\nx2 2\n", {0, 2, 0}, 0},
      // After n values every line names a constraint, even one named like a variable.
      {"x1 1\nx2 2\nx3 3\nx1 9\nr1 7\n", {1, 2, 3}, 0},
      {"x1 1\nx2 2\nx3 3\nr2 7\nnone 8\n", {1, 2, 3}, 2069},
      {"x1 1\nnone 8\n", {1, 0, 0}, 2068},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Nines appear in no expected result, so any value left over from the earlier start point
    // fails the comparison.
    double earlier[] = {9, 9, 9};
    ASSERT_EQ(ZKloadVarStartPoint(model, earlier), 0);
    EXPECT_EQ(ZKreadVarStartPoint(model, file(c.text).c_str()), c.rc);
    EXPECT_EQ(start(), c.expected);
  }
  // The log is not cleared between the cases, so these searches cover the messages of the whole
  // loop.
  EXPECT_NE(log.find("\n\nReading initial solution from file "), std::string::npos);
  EXPECT_NE(log.find("\nSkipping unknown token none"), std::string::npos);
}

TEST_F(StartPointTest, MissingStartPointFileKeepsTheValues) {
  double earlier[] = {9, 8, 7};
  ASSERT_EQ(ZKloadVarStartPoint(model, earlier), 0);
  const std::string path = dir.path() + "/none";
  EXPECT_EQ(ZKreadVarStartPoint(model, path.c_str()), 2002);
  EXPECT_EQ(start(), (std::vector<double>{9, 8, 7}));
  // Compares the whole log, which also shows that loading the model, the names and the start point
  // wrote nothing to it.
  EXPECT_EQ(log, "\n\nReading initial solution from file " + path + "\nFailed to open " + path);
}

TEST_F(StartPointTest, StartPointFileCarriesABasis) {
  // The word after the dash is the status. Two of the five entries are basic, as many as there are
  // rows. With x2 at 0 and both rows tight, r1 gives x1 = 8 and r2 gives x3 = 1, so the values and
  // the basis agree.
  const std::string text =
      "x1 8 - ZK_BASTYPE_BAS\n"
      "x2 0 - ZK_BASTYPE_ATLO\n"
      "x3 1 - ZK_BASTYPE_BAS\n"
      "r1 0 - ZK_BASTYPE_ATLO\n"
      "r2 0 - ZK_BASTYPE_ATLO\n";
  ASSERT_EQ(ZKreadVarStartPoint(model, file(text).c_str()), 0);
  EXPECT_EQ(start(), (std::vector<double>{8, 0, 1}));
  EXPECT_EQ(model->lp_solution->basis_status, 14);
  std::vector<int> cols(3), rows(2);
  // ZKgetBasis answers 0 for a basic entry and -1 for one at its lower bound.
  ASSERT_EQ(ZKgetBasis(model, cols.data(), rows.data()), 0);
  EXPECT_EQ(cols, (std::vector<int>{0, -1, 0}));
  EXPECT_EQ(rows, (std::vector<int>{-1, -1}));
}

TEST_F(StartPointTest, StartPointFileWithABadBasis) {
  struct Case {
    const char *text;
    int rc;
    // A part of the log that has to appear; other messages may stand around it.
    const char *logged;
  };
  const Case cases[] = {
      // An unknown token reads as at lower: two basic statuses for two rows still.
      {"x1 8 - ZK_BASTYPE_BAS\nx2 0 - at_lower\nx3 1 - ZK_BASTYPE_BAS\n"
       "r1 0 - ZK_BASTYPE_ATLO\nr2 0 - ZK_BASTYPE_ATLO\n",
       0, "\nUnknown column basis status at_lower at line 2"},
      {"x1 8 - ZK_BASTYPE_BAS\nx2 0 - ZK_BASTYPE_ATLO\nx3 1 - ZK_BASTYPE_BAS\n"
       "r1 0 - ZK_BASTYPE_ATLO\n\nr2 0 - zk_bastype_atlo\n",
       0, "\nUnknown row basis status zk_bastype_atlo at line 6"},
      // Rows without status: the basis is incomplete.
      {"x1 8 - ZK_BASTYPE_BAS\nx2 0 - ZK_BASTYPE_ATLO\nx3 1 - ZK_BASTYPE_BAS\n", 2044,
       "\nFailed loading the given basis in file."},
      // Three basic statuses for two rows.
      {"x1 8 - ZK_BASTYPE_BAS\nx2 0 - ZK_BASTYPE_BAS\nx3 1 - ZK_BASTYPE_BAS\n"
       "r1 0 - ZK_BASTYPE_ATLO\nr2 0 - ZK_BASTYPE_ATLO\n",
       2044, "\nFailed loading the given basis in file."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Without this a message of an earlier case could satisfy the search, since two cases expect
    // the same text.
    log.clear();
    EXPECT_EQ(ZKreadVarStartPoint(model, file(c.text).c_str()), c.rc);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

// Needs a model loaded from instruction lists, so it builds its own environment and model instead
// of using the fixture's linear one.
TEST(StartPointInstructionLists, StartPointReachesTheVariableTable) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  ASSERT_EQ(load_instruction_lp(model), 0);
  double point[] = {1.25, -2};
  ASSERT_EQ(ZKloadVarStartPoint(model, point), 0);
  // Stops here if there is no instruction code, because the next lines read through the pointer.
  ASSERT_NE(model->nlp_code, nullptr);
  EXPECT_EQ(model->nlp_code->vars.start[0], 1.25);
  EXPECT_EQ(model->nlp_code->vars.start[1], -2);
  ZKdeleteEnv(&env);
}

TEST_F(StartPointTest, NamesAreNeededToReadFiles) {
  // The files exist and name a valid column, so the 2009 can only come from the missing names.
  ASSERT_EQ(ZKfreeNameData(model), 0);
  EXPECT_EQ(ZKreadVarPriorities(model, file("x1 3\n").c_str()), 2009);
  EXPECT_EQ(ZKreadVarStartPoint(model, file("x1 3\n").c_str()), 2009);
}

}  // namespace
