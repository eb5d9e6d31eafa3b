// The reports of the last infeasible or unbounded set, compared word for word on small models
// whose sets are known, and their refusals, which leave an existing file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "iis/iis_work.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/iis/model_snapshot.h"
#include "tests/support/public_lps.h"
#include "zunka.h"

namespace {

// Binary mode keeps the line ends as they were written, so that whole files can be compared byte
// for byte. A file that cannot be opened yields an empty string, so a report that was not written
// shows up as a text mismatch in the calling test.
std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// X - Y <= 10 (R3) is not needed; X <= 1 (ROW1) and X + Y >= 4 (ROW2) with Y <= 2.5 have no
// point. X >= -3; Y is named "3x-1".
TinyLp two_row_iis_lp() {
  // The matrix is stored by columns. X owns entries 0 to 2, a 1 in each row, and Y owns entries 3
  // and 4, +1 in ROW2 and -1 in R3. With X at most 1 and Y at most 2.5, X + Y reaches 3.5 and
  // never the 4 that ROW2 asks for. The costs are zero, so the objective has no part in the
  // reports.
  return {1,       0.0,        {0, 0},          {1, 4, 10},
          "LGL",   {0, 3, 5},  {0, 1, 2, 1, 2}, {1, 1, 1, 1, -1},
          {-3, 0}, {kInf, 2.5}};
}

struct ReportFixture : PublicLpFixture {
  // Starts from a fresh model each time, so a test can call it in a loop. Without row names the
  // report has to make names up from the row index, while the columns keep theirs. A failed ASSERT
  // leaves only this helper, not the calling test.
  void load(const TinyLp &lp, bool row_names) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    char *cols[] = {const_cast<char *>("X"), const_cast<char *>("3x-1")};
    char *rows[] = {const_cast<char *>("ROW1"), const_cast<char *>("ROW2"),
                    const_cast<char *>("R3")};
    ASSERT_EQ(ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr,
                             row_names ? rows : nullptr, cols, nullptr),
              0);
    ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
  }

  std::string path(const char *name) { return dir.file(name); }

  // The report's header as the library's version gives it.
  static std::string header(int level, int rows, int bnds, int suf_rows) {
    // Both buffers start as empty strings, so the loop below ends at once if nothing is filled in.
    char version[256] = "", build[256] = "";
    ZKgetVersionInfo(version, build);
    std::string built;
    // The build text may run over several lines. Each line break is followed by "!  ", so that the
    // next line is still a comment line of the report.
    for (const char *c = build; *c; ++c) {
      built += *c;
      if (*c == '\n') built += "!  ";
    }
    const std::string dashes(66, '-');
    // The filter, the norm, the sensitivity filter and the count of sufficient columns are fixed
    // text, so this header fits only searches run with the settings that load() leaves. The other
    // counts come from the caller.
    return "\n\n! " + dashes + "\n!  IIS Report by\n!  ZUNKA API v. " + version + " (Built " +
           built + ")\n! " + dashes +
           "\n\n! Filter algorithm     : 0\n! Infeasibility norm   : 0\n" +
           "! Analysis level       : " + std::to_string(level) +
           "\n! Sensitivity filter   : 1\n\n\n! Necessary rows       : " + std::to_string(rows) +
           "\n! Necessary cols       : " + std::to_string(bnds) +
           "\n! Sufficient rows      : " + std::to_string(suf_rows) +
           "\n! Sufficient cols      : 0\n\n\n";
  }
};

TEST_F(ReportFixture, TheIisReportOfALinearModel) {
  // ROW2 is expected before ROW1, against their order in the model. The column "3x-1" appears
  // under its cleaned name V3x_1, the form that the CleanName test checks.
  const std::string rows_named =
      "! The necessary rows in the IIS:\nROW2)   +1.000000 X\n   +1.000000 V3x_1\n   > 4.000000\n"
      "ROW1)   +1.000000 X\n   < 1.000000\n";
  // Made-up names count from zero, so R0000001 is ROW2. Here the first term starts a line of its
  // own, whereas after a given name it follows on the same line.
  const std::string rows_unnamed =
      "! The necessary rows in the IIS:\nR0000001)\n   +1.000000 X\n   +1.000000 V3x_1\n"
      "   > 4.000000\nR0000000)\n   +1.000000 X\n   < 1.000000\n";
  const std::string rows_sufficient =
      "! The sufficient rows in the IIS:\nROW2)   +1.000000 X\n   +1.000000 V3x_1\n   > 4.000000\n"
      "ROW1)   +1.000000 X\n   < 1.000000\n";
  // Without an analysis of the bounds the model's own bounds are repeated: X's lower bound -3 and
  // Y's upper bound 2.5. Y's lower bound 0 and X's infinite upper bound are not listed.
  const std::string unanalysed =
      "\n\n! Variable bounds were not included in the analysis,\n! hence they remain "
      "unchanged.\n\nSLB          X -3.\nSUB   V3x_1 2.5\n";
  // Only Y's upper bound belongs to the set, since ROW1 already caps X from above and X's lower
  // bound -3 plays no part. Y's lower bound is therefore opened to -1e30, whose nearest double
  // prints as this long number, and X becomes free.
  const std::string analysed =
      "! The necessary variable bounds in the IIS:\nSUB     V3x_1 2.500000\n\n\n! Variables whose "
      "lower or upper bounds are part of\n! the IIS should have the opposite bounds set to "
      "infinity.\n\nSLB     V3x_1 -1000000000000000019884624838656.000000\n\n\n! Variables whose "
      "lower and upper bounds are not \n! part of the IIS should be set as free "
      "variables..\n\nFREE        X\n";
  struct Case {
    int level;
    bool row_names;
    int suf_rows;
    int bnds;
    std::string rows, bounds;
  };
  // Level 1 leaves the bounds out, level 5 also sorts out the sufficient rows, and level 3
  // analyses the bounds. The header's necessary rows stay at 2 at level 5 although both rows are
  // listed as sufficient, because that count covers the whole set.
  const Case cases[] = {{1, true, 0, 0, rows_named, unanalysed},
                        {1, false, 0, 0, rows_unnamed, unanalysed},
                        {5, true, 2, 0, rows_sufficient, unanalysed},
                        {3, true, 0, 1, rows_named, analysed}};
  for (const Case &c : cases) {
    load(two_row_iis_lp(), c.row_names);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
    ASSERT_EQ(ZKfindIIS(model, c.level), 0);
    // Taken after the search, so the comparison below measures what the writer alone does to the
    // model.
    const ModelData before = snapshot(model);
    ASSERT_EQ(ZKwriteIIS(model, path("iis.txt").c_str()), 0);
    EXPECT_EQ(snapshot(model), before);
    EXPECT_EQ(file_text(path("iis.txt")), header(c.level, 2, c.bnds, c.suf_rows) +
                                              "MINIMIZE  0 DUMMY\n\nSUBJECT TO\n" + c.rows +
                                              "\nEND\n" + c.bounds)
        << c.level << " " << c.row_names;
  }
}

TEST_F(ReportFixture, SufficientRowsAreListedBeforeTheNecessaryOnes) {
  read("infeasible/forest6.mps");
  ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_EQ(ZKfindIIS(model, 5), 0);
  int suf = 0, rows = 0;
  ASSERT_EQ(ZKgetIIS(model, &suf, &rows, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_GT(suf, 0);
  // The row count includes the sufficient rows. Asking for strictly more makes sure that both
  // sections have something to list.
  ASSERT_GT(rows, suf);
  ASSERT_EQ(ZKwriteIIS(model, path("forest6.iis").c_str()), 0);
  std::istringstream text(file_text(path("forest6.iis")));
  std::string line, section;
  int under_sufficient = 0, under_necessary = 0;
  while (std::getline(text, line)) {
    // Any heading of this form switches the section, also one about variable bounds, so later
    // lines are not counted under a row heading.
    if (line.rfind("! The ", 0) == 0) section = line;
    // A row's first line holds its name, a bracket and the first term. The further terms and the
    // right-hand side stand on lines without a bracket, so each row counts once.
    if (line.find(")   ") == std::string::npos) continue;
    if (section == "! The sufficient rows in the IIS:") ++under_sufficient;
    if (section == "! The necessary rows in the IIS:") ++under_necessary;
  }
  EXPECT_EQ(under_sufficient, suf);
  EXPECT_EQ(under_necessary, rows - suf);
}

TEST_F(ReportFixture, AnIisOfAMipIsTheWholeModelWithItsOtherRowsFree) {
  load(two_row_iis_lp(), true);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  // The record a search of a MIP leaves: the same rows, the model kind not linear.
  model->iis_result->is_lp = 0;
  // The two flags alone send the writer down the whole-model route, so the test needs no real
  // integer search.
  model->iis_result->is_mip = 1;
  const ModelData before = snapshot(model);
  struct Case {
    const char *given;
    const char *written;
  };
  // The dot in the folder name must not be taken for the start of a file extension.
  const std::string sub = dir.path() + "/run.v2";
  std::filesystem::create_directories(sub);
  // An extension is replaced, a missing one is added, and "/run.v2/iis" becomes "/run.v2/iis.mps"
  // rather than "/run.mps".
  const Case cases[] = {
      {"/iis.txt", "/iis.mps"}, {"/iis", "/iis.mps"}, {"/run.v2/iis", "/run.v2/iis.mps"}};
  for (const Case &c : cases) {
    ASSERT_EQ(ZKwriteIIS(model, (dir.path() + c.given).c_str()), 0) << c.given;
    EXPECT_EQ(snapshot(model), before);
    const std::string text = file_text(dir.path() + c.written);
    // Cuts out the text from ROWS up to COLUMNS. If ROWS is not found, substr throws and the test
    // fails.
    const std::string rows =
        text.substr(text.find("ROWS"), text.find("COLUMNS") - text.find("ROWS"));
    EXPECT_EQ(rows, "ROWS\n N       OBJ\n L  ROW1\n G  ROW2\n N  R3\n") << c.written;
  }
}

// What a log routine reads of the row types while a report is written.
struct RowTypeWatch {
  std::string types;
  int calls = 0, differing = 0;
};

// Three types and one spare byte that starts as zero. The strings are compared over all four
// bytes.
std::string row_types_of(void *model) {
  std::string types(4, '\0');
  ZKgetLPData(static_cast<SolverModel *>(model), nullptr, nullptr, nullptr, nullptr, types.data(),
              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  return types;
}

// Counts differences instead of asserting, so the write runs to its end and the test body judges
// the totals. Returning 0 lets the write go on.
int watch_row_types(void *model, const char *, void *data) {
  auto *watch = static_cast<RowTypeWatch *>(data);
  ++watch->calls;
  if (row_types_of(model) != watch->types) ++watch->differing;
  return 0;
}

// The writer is handed the types of the report's rows; the model keeps its own all along, also
// for the log routine that the writer's notice on a maximisation reaches during the write.
TEST_F(ReportFixture, TheModelReportLeavesTheRowTypesOfTheModelAlone) {
  TinyLp lp = two_row_iis_lp();
  lp.sense = -1;
  load(lp, true);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  model->iis_result->is_lp = 0;
  model->iis_result->is_mip = 1;
  RowTypeWatch watch;
  // The reference is read before the log routine is set, so that the first call already has
  // something to compare with.
  watch.types = row_types_of(model);
  ASSERT_EQ(ZKsetModelLogfunc(model, watch_row_types, &watch), 0);
  ASSERT_EQ(ZKwriteIIS(model, path("iis.mps").c_str()), 0);
  // Without at least one call, a count of zero differences would prove nothing.
  EXPECT_GT(watch.calls, 0);
  EXPECT_EQ(watch.differing, 0);
  EXPECT_EQ(row_types_of(model), watch.types);
  const std::string text = file_text(path("iis.mps"));
  EXPECT_NE(text.find("ROWS\n N       OBJ\n L  ROW1\n G  ROW2\n N  R3\n"), std::string::npos)
      << text;
}

TEST_F(ReportFixture, AnIisOfANonlinearModelIsTheWholeModelAsAnInstructionFile) {
  load(two_row_iis_lp(), true);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  // Comes after the search, whose record must still be there for the flags below to be set on it.
  ASSERT_EQ(ZKloadData2Inst(model), 0);
  model->iis_result->is_lp = 0;
  model->iis_result->is_nlp = 1;
  // Three types plus a closing zero, which EXPECT_STREQ needs.
  char types_before[4] = {}, types_after[4] = {};
  ASSERT_EQ(ZKgetInstruct(model, nullptr, types_before, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(ZKwriteIIS(model, path("iis.txt").c_str()), 0);
  ASSERT_EQ(ZKgetInstruct(model, nullptr, types_after, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_STREQ(types_after, types_before);
  EXPECT_STREQ(types_before, "LGL");
  const std::string text = file_text(path("iis.mpi"));
  EXPECT_NE(text.find("  ROW1    L         \n"), std::string::npos) << text;
  EXPECT_NE(text.find("  ROW2    G         \n"), std::string::npos) << text;
  EXPECT_NE(text.find("  R3    N         \n"), std::string::npos) << text;
}

TEST_F(ReportFixture, TheIusReportMarksTheColumnsOfTheSet) {
  struct Case {
    int level;
    bool names;
    std::string text;
  };
  // Y can grow without end by itself, as it has -1 both in the objective and in the row, so x
  // appears in neither report. Level 2 marks the column as necessary and level 10 as sufficient.
  // Unlike the IIS report, this one prints "3x-1" uncleaned.
  const Case cases[] = {
      {2, true,
       "MINIMIZE\n   -1.000000 3x-1   ! necessary column.\n\nSUBJECT TO\nr0)   -1.000000 3x-1   "
       "! necessary column.\n   < 1.000000\n\nEND\n"},
      {10, false,
       "MINIMIZE\n   -1.000000 C0000001\n   ! sufficient column.\n\nSUBJECT TO\nR0000000)\n   "
       "-1.000000 C0000001   ! sufficient column.\n   < 1.000000\n\nEND\n"},
  };
  for (const Case &c : cases) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, unbounded_lp()), 0);
    if (c.names) {
      char *cols[] = {const_cast<char *>("x"), const_cast<char *>("3x-1")};
      char *rows[] = {const_cast<char *>("r0")};
      ASSERT_EQ(
          ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, rows, cols, nullptr),
          0);
    }
    ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
    ASSERT_EQ(ZKfindIUS(model, c.level), 0);
    ASSERT_EQ(ZKwriteIUS(model, path("ius.txt").c_str()), 0);
    EXPECT_EQ(file_text(path("ius.txt")), c.text) << c.level;
  }
}

TEST_F(ReportFixture, RefusedReportsLeaveAnExistingFileAlone) {
  load(two_row_iis_lp(), true);
  const std::string existing = path("keep.txt");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // first refusal is tried.
  std::ofstream(existing) << "earlier";
  EXPECT_EQ(ZKwriteIIS(nullptr, existing.c_str()), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteIIS(model, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteIUS(nullptr, existing.c_str()), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKwriteIIS(model, existing.c_str()), ZKERR_INFO_NOT_AVAILABLE);  // no search yet
  EXPECT_EQ(ZKwriteIUS(model, existing.c_str()), ZKERR_INFO_NOT_AVAILABLE);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  // A search that found nothing.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_TIME_LIMIT, 0), 0);
  ASSERT_EQ(ZKfindIIS(model, 1), ZKERR_TIME_LIMIT);
  EXPECT_EQ(ZKwriteIIS(model, existing.c_str()), ZKERR_INFO_NOT_AVAILABLE);
  // Lifts the limit of 0 again, so that the next search can finish and leave a record.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_TIME_LIMIT, -1), 0);
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_EQ(ZKfindIIS(model, 1), 0);
  EXPECT_EQ(ZKwriteIIS(model, (dir.path() + "/no/such/folder/iis.txt").c_str()),
            ZKERR_CANNOT_OPEN_FILE);
  // A row of the set that is no longer an inequality or equation.
  int row = 0;
  // Row 0 is ROW1, a member of the set just found. The record outlives the change of type, so the
  // writer gets as far as the row and refuses it for its type, still without touching the file.
  char free_row = 'N';
  ASSERT_EQ(ZKmodifyConstraintType(model, 1, &row, &free_row), 0);
  EXPECT_EQ(ZKwriteIIS(model, existing.c_str()), ZKERR_BAD_CONSTRAINT_TYPE);
  EXPECT_EQ(file_text(existing), "earlier");
}

// Each mark turns into one underscore, so "a#b+c.d[e]" keeps its length. "3x-1" first becomes
// "3x_1" and then gains the V, as it starts with a digit.
TEST(CleanName, MarksBecomeUnderscoresAndALeadingDigitGetsAV) {
  const struct {
    const char *name, *clean;
  } cases[] = {{"3x-1", "V3x_1"}, {"a#b+c.d[e]", "a_b_c_d_e_"}, {"ROW1", "ROW1"}, {"", ""}};
  for (const auto &c : cases) EXPECT_EQ(iisius_clean_name(c.name), c.clean) << c.name;
}

}  // namespace
