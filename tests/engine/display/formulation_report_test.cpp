// The formulation report (GEN and SHOWNL) on models that the engine compiles and generates into
// the solver library: the whole text character for character for a small transport and a small
// production model, the statements after the rows, the nonlinear rows only, wrapping at the line
// width, and the messages of the ways a report fails.
#include "engine/display/formulation_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/heap_alloc.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/algebraic_text.h"
#include "engine/display/formulation_rows.h"
#include "engine/generator/compile_driver.h"
#include "tests/engine/display/generated_copy.h"
#include "tests/engine/engine_fixture.h"

namespace {

constexpr int32_t kFull = 0;
constexpr int32_t kNonlinearOnly = -1;

class FormulationReport : public GeneratedCopy {
 protected:
  void generate(const std::vector<std::string> &lines) {
    ASSERT_TRUE(GeneratedCopy::generate(lines)) << screen();
  }
  std::vector<std::string> report(int32_t mode = kFull) {
    OutputCapture out(e.tpo);
    FORMREPORT(e.work, e.tpo, &mode);
    return out.lines();
  }
};

using Lines = std::vector<std::string>;

const Lines kTransport = {
    "MODEL:",
    "SETS:",
    "WAREHOUSES / WH1 WH2/: CAPACITY;",
    "CUSTOMERS / C1 C2 C3/: DEMAND;",
    "LINKS( WAREHOUSES, CUSTOMERS): COST, VOLUME;",
    "ENDSETS",
    "DATA:",
    "CAPACITY = 60 55;",
    "DEMAND = 35 37 22;",
    "COST = 6 2 6",
    "       4 9 5;",
    "ENDDATA",
    "MIN = @SUM( LINKS( I, J): COST( I, J) * VOLUME( I, J));",
    "@FOR( CUSTOMERS( J): [DEM] @SUM( WAREHOUSES( I): VOLUME( I, J)) = DEMAND( J));",
    "@FOR( WAREHOUSES( I): [CAP] @SUM( CUSTOMERS( J): VOLUME( I, J)) <= CAPACITY( I));",
    "END"};

TEST_F(FormulationReport, ATransportModelReadsBackAsItsScalarRows) {
  const Lines expected = {
      " MODEL:",
      " [_1] MIN= 6 * VOLUME_WH1_C1 + 2 * VOLUME_WH1_C2 + 6 * VOLUME_WH1_C3 + 4 *",
      "  VOLUME_WH2_C1 + 9 * VOLUME_WH2_C2 + 5 * VOLUME_WH2_C3;",
      " [DEM_C1] VOLUME_WH1_C1 + VOLUME_WH2_C1 = 35;",
      " [DEM_C2] VOLUME_WH1_C2 + VOLUME_WH2_C2 = 37;",
      " [DEM_C3] VOLUME_WH1_C3 + VOLUME_WH2_C3 = 22;",
      " [CAP_WH1] VOLUME_WH1_C1 + VOLUME_WH1_C2 + VOLUME_WH1_C3 <= 60;",
      " [CAP_WH2] VOLUME_WH2_C1 + VOLUME_WH2_C2 + VOLUME_WH2_C3 <= 55;",
      " END",
      ""};
  // Either generation route: the row-wise one keeps no instruction code in the library.
  for (int32_t linear : {0, 1}) {
    SCOPED_TRACE(linear);
    e.tpo->LINEAR = linear;
    e.tpo->FORCEGEN = 1;
    generate(kTransport);
    const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
    EXPECT_EQ(report(), expected);
    EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
  }
  EXPECT_EQ(screen(), "");
}

// The dummy constraint of a model without constraints and the objective the library is given
// for a model without one are not the user's rows: neither is shown.
TEST_F(FormulationReport, RowsTheGeneratorAddedAreNotShown) {
  const struct {
    Lines model;
    Lines report;
  } cases[] = {
      {{"MIN = X - 2;", "END"}, {" MODEL:", " [_1] MIN= X - 2;", " END", ""}},
      {{"[ONLY] X + Y >= 1;", "END"}, {" MODEL:", " [ONLY] X + Y >= 1;", " END", ""}},
  };
  for (const auto &c : cases) {
    generate(c.model);
    EXPECT_EQ(report(), c.report);
  }
}

// The title statement, a named maximized objective with its constant last, negative right-hand
// sides, a row whose terms cancel in part, and the integer and bound statements after the rows.
TEST_F(FormulationReport, AProductionModelReadsBackWithItsTitleAndStatements) {
  generate({"MODEL:", "TITLE Production plan;", "[PROFIT] MAX = 20 * STANDARD + 30 * TURBO + 10;",
            "[LABOR] STANDARD + 2 * TURBO <= 120;", "[MIX] 2 * STANDARD - TURBO >= -4;",
            "STANDARD - 0.5 * TURBO - STANDARD <= 5;",
            "@GIN( STANDARD); @BND( 0, STANDARD, 60); @BND( 0, TURBO, 40);", "END"});
  const Lines expected = {" MODEL:",
                          "TITLE Production plan;",
                          " [PROFIT] MAX= 20 * STANDARD + 30 * TURBO + 10;",
                          " [LABOR] STANDARD + 2 * TURBO <= 120;",
                          " [MIX] 2 * STANDARD - TURBO >= - 4;",
                          " [_4] - 0.5 * TURBO <= 5;",
                          " @GIN( STANDARD); @BND( 0, STANDARD, 60); @BND( 0, TURBO, 40);",
                          " END",
                          ""};
  EXPECT_EQ(report(), expected);
}

// Each kind of statement in its own group, in the report's order: semicontinuous variables,
// sets (a cardinality set closed by its cardinality), types and bounds, priorities. A group
// shares lines until the next statement would pass the line.
TEST_F(FormulationReport, StatementsRestoreWhatTheRowsDoNotShow) {
  generate({"MIN = A + B + C + D + E + F + G;", "A + B + C + D + E + F + G >= 2;",
            "@BIN( A); @FREE( B); @SEMIC( 2, C, 8); @SOS2( 'S', D); @SOS2( 'S', E);",
            "@CARD( 'K', E); @CARD( 'K', F); @CARD( 'K', 1); @PRIORITY( F, 3);",
            "@BND( 2, G, 1e+30); @GIN( E); @BND( -1, F, 4);", "END"});
  const Lines expected = {" MODEL:",
                          " [_1] MIN= A + B + C + D + E + F + G;",
                          " [_2] A + B + C + D + E + F + G >= 2;",
                          " @SEMIC( 2, C, 8);",
                          " @SOS2( 'S', D); @SOS2( 'S', E); @CARD( 'K', E); @CARD( 'K', F);",
                          " @CARD( 'K', 1);",
                          " @BIN( A); @FREE( B); @BND( 0, C, 8); @GIN( E); @BND( -1, F, 4);",
                          " @BND( 2, G, 1e+30);",
                          " @PRIORITY( F, 3);",
                          " END",
                          ""};
  EXPECT_EQ(report(), expected);
}

// Without NONNEG a variable is free by default: a free one needs no statement, one held at 0 or
// above does (the bound would otherwise be lost from the text).
TEST_F(FormulationReport, WithoutNonnegativityTheDefaultIsFree) {
  e.tpo->NONNEG = 0;
  generate({"MIN = X + Y + Z;", "X + Y + Z >= 1;",
            "@FREE( X); @BND( 2, Y, 1e+30); @BND( 0, Z, 1e+30);", "END"});
  const Lines expected = {" MODEL:",
                          " [_1] MIN= X + Y + Z;",
                          " [_2] X + Y + Z >= 1;",
                          " @BND( 2, Y, 1e+30); @BND( 0, Z, 1e+30);",
                          " END",
                          ""};
  EXPECT_EQ(report(), expected);
}

const Lines kNonlinear = {"MIN = X * Y + @LOG( Z) + 3 * W;", "[R1] Y - X ^ 2 >= 3;",
                          "[R2] X + Y + Z + W <= 10;",       "[R3] (X + Y) * Z <= 8;",
                          "[R4] @POW( X, 2) + Z = 4;",       "END"};

// Nonlinear rows come back from the loaded instruction code as the user wrote them: the relation
// put back, the user's parentheses kept, a power written as a function shown as one.
TEST_F(FormulationReport, NonlinearRowsReadAsWritten) {
  generate(kNonlinear);
  const Lines expected = {" MODEL:",
                          " [_1] MIN= X * Y + @LOG( Z) + 3 * W;",
                          " [R1] Y - X ^ 2 >= 3;",
                          " [R2] X + Y + Z + W <= 10;",
                          " [R3] ( X + Y) * Z <= 8;",
                          " [R4] @POW( X, 2) + Z = 4;",
                          " END",
                          ""};
  EXPECT_EQ(report(), expected);
}

TEST_F(FormulationReport, ShowingNonlinearRowsSkipsTheLinearOnesAndTheStatements) {
  generate(kNonlinear);
  const Lines expected = {" [_1] MIN= X * Y + @LOG( Z) + 3 * W;", " [R1] Y - X ^ 2 >= 3;",
                          " [R3] ( X + Y) * Z <= 8;", " [R4] @POW( X, 2) + Z = 4;"};
  EXPECT_EQ(report(kNonlinearOnly), expected);
}

// The title statement takes at most LINLEN - 7 characters of the title.
TEST_F(FormulationReport, ALinearModelHasNoNonlinearRowsToShow) {
  generate({"TITLE Plan;", "MAX = X;", "X <= 4;", "@GIN( X);", "END"});
  EXPECT_EQ(report(kNonlinearOnly), Lines{"TITLE Plan;"});
  generate({"TITLE A production plan for the year;", "MAX = X;", "X <= 4;", "END"});
  e.tpo->LINLEN = 20;
  EXPECT_EQ(report(kNonlinearOnly), Lines{"TITLE A production ;"});
}

// Linear rows break between tokens, nonlinear rows between words, statements between
// statements; every continuation line starts with two blanks and no line passes the width.
TEST_F(FormulationReport, LongTextWrapsAtTheLineWidth) {
  generate({"MIN = ALPHA + BETA + GAMMA + DELTA;",
            "[LONG_ROW_NAME] ALPHA + 2 * BETA + 3 * GAMMA + 4 * DELTA >= 1;",
            "[NL] ALPHA * BETA + GAMMA * DELTA <= 10;",
            "@GIN( ALPHA); @GIN( BETA); @GIN( GAMMA); @GIN( DELTA);", "END"});
  e.tpo->LINLEN = 30;
  const Lines expected = {" MODEL:",
                          " [_1] MIN= ALPHA + BETA +",
                          "  GAMMA + DELTA;",
                          " [LONG_ROW_NAME] ALPHA + 2 *",
                          "  BETA + 3 * GAMMA + 4 *",
                          "  DELTA >= 1;",
                          " [NL] ALPHA * BETA + GAMMA",
                          "  * DELTA <= 10;",
                          " @GIN( ALPHA);",
                          " @GIN( BETA);",
                          " @GIN( GAMMA);",
                          " @GIN( DELTA);",
                          " END",
                          ""};
  EXPECT_EQ(report(), expected);
}

// A function without text form ends the report with message 327 after the rows before it; the
// host is still shown the output.
TEST_F(FormulationReport, ACodeWithoutTextFormEndsTheReport) {
  generate({"MIN = X + Y;", "[R1] X + Y >= 1;", "[R2] @NORMSDENS( X) <= 1;", "END"});
  const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
  const Lines lines = report();
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
            (Lines{" MODEL:", " [_1] MIN= X + Y;", " [R1] X + Y >= 1;"}));
  EXPECT_NE(screen().find("Unsupported MPI instruction code:         1064"), std::string::npos)
      << screen();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " END"), 0);
  EXPECT_EQ(host.calls.back(), "PRINTB");
}

void *refuse(void *, size_t) {
  return nullptr;
}

// The code of the nonlinear rows cannot be had: message 175 before any row.
TEST_F(FormulationReport, NoHeapForTheNonlinearCodeIsReported) {
  generate(kNonlinear);
  const EngineAllocator failing{refuse, std::free};
  setEngineAllocator(&failing);
  const Lines lines = report();
  setEngineAllocator(nullptr);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " MODEL:"), 0);
  EXPECT_NE(screen().find("Not enough virtual system memory."), std::string::npos) << screen();
}

// A variable that the structural analyzer fixes is shown by its value and the row that fixes it
// is left out, so every other row keeps its own name; a row whose terms cancel shows "0".
TEST_F(FormulationReport, FixedVariablesAreShownByTheirValues) {
  generate({"[OBJ] MIN = Y * Z + X;", "[FIX] X = 2;", "[NLR] Y * X + Z >= 3;", "[LIN] Y + Z <= 10;",
            "[C2] Y - Y >= -5;", "END"});
  const Lines expected = {" MODEL:",
                          " [OBJ] MIN= Y * Z + 2;",
                          " [NLR] 2 * Y + Z >= 3;",
                          " [LIN] Y + Z <= 10;",
                          " [C2] 0 >= - 5;",
                          " END",
                          ""};
  EXPECT_EQ(report(), expected);
  EXPECT_EQ(report(kNonlinearOnly), Lines{" [OBJ] MIN= Y * Z + 2;"});
}

// The scalar COST_A and the element COST( A) have one identifier form; the later column gets a
// number behind it (here the next free one, as COST_A_2 is the name of another scalar), in the
// rows, in the nonlinear rows and in the statements alike.
TEST_F(FormulationReport, VariablesWhoseIdentifierFormsClashStayApart) {
  generate({"SETS:", "S /A/: COST;", "ENDSETS", "MIN = COST_A + @SUM( S( I): COST( I));",
            "COST_A + 2 * @SUM( S( I): COST( I)) + COST_A_2 >= 1;", "[NL] COST_A * COST( 1) >= 1;",
            "@GIN( COST( 1)); @GIN( COST_A);", "END"});
  const Lines expected = {" MODEL:",
                          " [_1] MIN= COST_A + COST_A_3;",
                          " [_2] COST_A + COST_A_2 + 2 * COST_A_3 >= 1;",
                          " [NL] COST_A * COST_A_3 >= 1;",
                          " @GIN( COST_A); @GIN( COST_A_3);",
                          " END",
                          ""};
  EXPECT_EQ(report(), expected);
}

// CODETOALG with the engine's own names on the code the generator loaded: source form, the
// relation put back.
TEST_F(FormulationReport, TheLoadedCodeReadsWithTheEngineNames) {
  generate(kNonlinear);
  FormulationData data;
  ASSERT_EQ(LOADFORMDATA(e.work, e.tpo, &data), kFormDone);
  const int32_t k = 3;  // [R3], the third constraint
  const int32_t start = getBlkInt(e.work, e.tpo, data.code_begin, k) + 1;
  const int32_t count = getBlkInt(e.work, e.tpo, data.code_length, k);
  const int32_t relation = kRelationLessEqual, engine_names = 0, none = 0;
  void *text = nullptr;
  int32_t length = 0, status = -1;
  CODETOALG(e.work, e.tpo, &data.code, &data.numbers, &data.number_count, &start, &count, &text,
            &length, &relation, &engine_names, &none, &none, &status);
  ASSERT_EQ(status, kAlgebraicDone);
  EXPECT_EQ(std::string(static_cast<const char *>(text), static_cast<size_t>(length)),
            " ( X + Y) * Z <= 8");
  RLSHEAP(&text);
  RLSFORMDATA(e.tpo, &data);
}

// With the work memory used up the report stops with message 0 before its first line.
TEST_F(FormulationReport, NoWorkMemoryIsReported) {
  generate(kTransport);
  int32_t hog = 0;
  ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, static_cast<int32_t>(e.tpo->BLK.MEMFREE - 8), &hog),
            kBlkGranted);
  const int32_t free_numbers = e.tpo->BLK.SLOTFREE;
  const Lines lines = report();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " MODEL:"), 0);
  EXPECT_EQ(e.tpo->BLK.SLOTFREE, free_numbers);
  EXPECT_NE(screen().find("The model generator ran out of memory."), std::string::npos) << screen();
  RLSBLK(e.tpo, &hog);
}

// A stochastic program's declarations follow the rows: the random variables' stages, the
// declared stages of variables and rows, the outcome table with its outcomes and its instance,
// the parametric distributions (a triangular one's lower bound, mode and upper bound as declared), the sample sizes
// and the correlations without the diagonal.
TEST_F(FormulationReport, StochasticDeclarationsFollowTheRows) {
  generate({"MODEL:", "MIN = X + 2 * Y + Z;", "[COVER] X + Y >= D;", "[MORE] Y + Z >= E + F;",
            "[LIMIT] X <= 10;", "@SPSTGVAR( 0, X); @SPSTGROW( 1, MORE);",
            "@SPSTGRNDV( 1, D); @SPSTGRNDV( 1, E); @SPSTGRNDV( 1, F);",
            "@SPTABLESHAPE( 'T', 2, 1);", "@SPTABLEOUTC( 'T', 0.25, 4);",
            "@SPTABLEOUTC( 'T', 0.75, 12);", "@SPTABLEINST( 'T', 'DEMAND');",
            "@SPTABLERNDV( 'DEMAND', D);", "@SPDISTNORM( 10, 2, E);", "@SPDISTTRIA( 1, 2, 3, F);",
            "@SPSAMPSIZE( 1, 20);", "@SPCORRPEARSON( E, F, 0.3);", "END"});
  const Lines lines = report();
  const auto has = [&](const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  for (const char *line :
       {" @SPSTGRNDV( 1, D); @SPSTGRNDV( 1, E); @SPSTGRNDV( 1, F);", " @SPSTGVAR( 0, X);",
        " @SPSTGROW( 1, MORE);", " @SPTABLESHAPE( 'T', 2, 1);", " @SPTABLEOUTC( 'T', 0.25, 4);",
        " @SPTABLEOUTC( 'T', 0.75, 12);", " @SPTABLEINST( 'T', 'DEMAND');",
        " @SPTABLERNDV( 'DEMAND', D);", " @SPDISTNORM( 10, 2, E);", " @SPDISTTRIA( 1, 2, 3, F);",
        " @SPSAMPSIZE( 1, 20);", " @SPCORRPEARSON( E, F, 0.3);"}) {
    EXPECT_TRUE(has(line)) << line;
  }
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(lines[lines.size() - 2], " END");
}

}  // namespace
