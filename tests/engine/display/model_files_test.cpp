// Model files into and out of the engine: an MPS file read by RMPS or FRMPS becomes model text
// line for line, the names of the text are made legal and unique, the read's failures give their
// messages, netlib and MIPLIB files solve to their published optima through the text, an MPI
// file's instruction lists become rows of the text, and an MPS file that SMPS exports reads back
// as the same model.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/model_text.h"
#include "engine/core/solver_calls.h"
#include "engine/display/model_equivalent.h"
#include "engine/display/model_export.h"
#include "engine/solve/model_file_load.h"
#include "tests/engine/command_fixture.h"
#include "tests/engine/farmer_model.h"
#include "zunka.h"

namespace {

using Lines = std::vector<std::string>;

// A text argument of a message without the blanks that fill its field.
std::string argument(const char *field) {
  std::string text(field, 800);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A model as the library reads it from an MPS file, keyed by names so that two files that order
// their rows or columns apart compare equal.
struct NamedModel {
  int sense = 0;
  std::map<std::string, double> costs;
  std::map<std::string, std::pair<double, double>> bounds;
  std::map<std::string, std::pair<char, double>> rows;
  std::map<std::pair<std::string, std::string>, double> matrix;
};

NamedModel readNamed(void *env, const std::string &file, int format) {
  NamedModel named;
  int error = 0;
  SolverModel *model = ZKcreateModel(static_cast<SolverEnv *>(env), &error);
  EXPECT_EQ(ZKreadMPSFile(model, file.c_str(), format), 0) << file;
  int n = 0, m = 0, cones = 0, nz = 0, unused = 0;
  ZKgetDimensions(model, &n, &m, &cones, &nz, &unused, &unused, &unused, &unused, &unused, &unused,
                  &unused);
  double constant = 0;
  std::vector<double> costs(n), rhs(m), values(nz), lower(n), upper(n);
  std::vector<int> begins(n + 1), lengths(n), rows(nz);
  std::string types(static_cast<size_t>(m), ' ');
  EXPECT_EQ(ZKgetLPData(model, &named.sense, &constant, costs.data(), rhs.data(), types.data(),
                        begins.data(), lengths.data(), values.data(), rows.data(), lower.data(),
                        upper.data()),
            0);
  const auto name = [&](bool column, int k) {
    char text[256] = {};
    if (column) {
      ZKgetVariableNamej(model, k, text);
    } else {
      ZKgetConstraintNamei(model, k, text);
    }
    return std::string(text);
  };
  for (int i = 0; i < m; ++i) named.rows[name(false, i)] = {types[i], rhs[i]};
  for (int j = 0; j < n; ++j) {
    named.costs[name(true, j)] = costs[j];
    named.bounds[name(true, j)] = {lower[j], upper[j]};
    for (int k = begins[j]; k < begins[j] + lengths[j]; ++k) {
      named.matrix[{name(false, rows[k]), name(true, j)}] = values[k];
    }
  }
  ZKdeleteModel(&model);
  return named;
}

// A maximization with a constant, a capacity row, a row with a negative right-hand side and a
// row without entries, and one variable of each declaration kind.
const char kSmallMps[] =
    "NAME          SMALL\n"
    "OBJSENSE\n"
    "    MAX\n"
    "ROWS\n"
    " N  PROFIT\n"
    " L  CAP\n"
    " G  DEM\n"
    " L  ROW5\n"
    "COLUMNS\n"
    "    MARKER    'MARKER'                 'INTORG'\n"
    "    X         PROFIT    3.0            CAP       1.0\n"
    "    X         DEM       2.5\n"
    "    MARKER    'MARKER'                 'INTEND'\n"
    "    Y         PROFIT    2.0            CAP       1.0\n"
    "    Y         DEM       -1.0\n"
    "    Z         PROFIT    -1.0\n"
    "RHS\n"
    "    RHS       CAP       100.0          DEM       -4.0\n"
    "    RHS       ROW5      5.0            PROFIT    -10.0\n"
    "BOUNDS\n"
    " UP BND       X         1.0\n"
    " FR BND       Y\n"
    " UP BND       Z         7.5\n"
    "ENDATA\n";

class ModelFiles : public CommandTest {
 protected:
  ModelFiles() {
    CREATEZUNKA(tpo);
    tpo->LINEAR = 1;
  }

  Lines modelText() const {
    Lines lines;
    for (int32_t k = 1; k <= tpo->NLINES; ++k) lines.push_back(modelLine(engine.work, tpo, k));
    return lines;
  }

  int32_t load(const std::string &name, int32_t kind = kModelFileMps,
               int32_t format = kMpsLayoutFree) {
    const std::string p = path(name);
    const auto length = static_cast<int32_t>(p.size());
    int32_t result = -1;
    LOADMPFILE(engine.work, tpo, p.c_str(), &length, &kind, &format, &result);
    return result;
  }

  // A packed MPS fixture of `folder` (netlib, miplib3) unpacked into the test's folder.
  std::string unpacked(const std::string &folder, const std::string &name) {
    const std::string source =
        std::string(ZK_TEST_FIXTURE_DIR) + "/mps/" + folder + "/" + name + ".mps.gz";
    std::string text;
    gzFile in = gzopen(source.c_str(), "rb");
    EXPECT_NE(in, nullptr) << source;
    char buffer[65536];
    for (int got = 0; in != nullptr && (got = gzread(in, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<size_t>(got));
    }
    if (in != nullptr) gzclose(in);
    return file(name + ".mps", text);
  }

  double objective(int32_t item = ZK_DINFO_POBJ) const {
    double value = 0;
    EXPECT_EQ(ZKgetInfo(static_cast<SolverModel *>(tpo->SOLVMODEL), item, &value), 0);
    return value;
  }
};

TEST_F(ModelFiles, SmallFileBecomesModelText) {
  file("small.mps", kSmallMps);
  ASSERT_EQ(load("small.mps"), kLoadDone) << tpo->MSGINT[1] << tpo->MSGTEXT2;
  EXPECT_EQ(modelText(),
            (Lines{" MODEL:", " TITLE SMALL;", " [PROFIT] MAX= 3 * X + 2 * Y - Z + 10;",
                   " [CAP] X + Y <= 100;", " [DEM] 2.5 * X - Y >= - 4;", " [ROW5] 0 <= 5;",
                   " @GIN( X);", " @BND( 0, X, 1); @FREE( Y); @BND( 0, Z, 7.5);", " END"}));
  EXPECT_EQ(tpo->SOLVSTAT, 12);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ModelFiles, ObjectiveWithoutCostsIsLeftOutAndGenericNamesReplaceTheFileNames) {
  file("zero.mps",
       "NAME ZERO\nROWS\n N COST\n G R\nCOLUMNS\n X R 1\n Y R 1\nRHS\n RHS R 2\nENDATA\n");
  tpo->RCMPSN = 1;
  EXPECT_EQ(load("zero.mps"), kLoadDone);
  EXPECT_EQ(modelText(), (Lines{" MODEL:", " [R1] C1 + C2 >= 2;", " END"}));
}

TEST_F(ModelFiles, QuadraticObjectiveAndSetsAndSemicontinuousBounds) {
  file("quad.mps",
       "NAME\nROWS\n N Q\n L C\nCOLUMNS\n"
       " S2 SET 'MARKER' 'SOSORG'\n X C 1\n Y C 1\n SET 'MARKER' 'SOSEND'\n"
       "RHS\n RHS C 4\nBOUNDS\n SC BND X 10\n"
       "QUADOBJ\n X X 2\n X Y 3\nENDATA\n");
  ASSERT_EQ(load("quad.mps"), kLoadDone) << tpo->MSGINT[1] << tpo->MSGTEXT2;
  // Quadratic terms are written from the library's last back to its first; the semicontinuous
  // lower bound is the library's.
  EXPECT_EQ(modelText(), (Lines{" MODEL:", " [Q] MIN= 3 * X * Y +  X * X;", " [C] X + Y <= 4;",
                                " @BND( 0, X, 10);", " @SEMIC( 1,  X, 10);",
                                " @SOS2( 'SET1',  X); @SOS2( 'SET1',  Y);", " END"}));
}

TEST_F(ModelFiles, ConeKeepsItsHeadNonnegative) {
  file("cone.mps",
       "NAME\nROWS\n N OBJ\n L C\nCOLUMNS\n T OBJ 1\n X C 1\n Y C 1\nRHS\n RHS C 1\n"
       "BOUNDS\n FR BND T\n FR BND X\nCSECTION K 0.0 QUAD\n T\n X\n Y\nENDATA\n");
  ASSERT_EQ(load("cone.mps"), kLoadDone) << tpo->MSGINT[1] << argument(tpo->MSGTEXT2);
  // The squares alone would also admit T <= -sqrt(X^2 + Y^2): the free head gets no @FREE.
  EXPECT_EQ(modelText(), (Lines{" MODEL:", " [OBJ] MIN= T;", " [C] X + Y <= 1;",
                                " [K] X ^ 2 + Y ^ 2 - T ^ 2 <= 0;", " @FREE( X);", " END"}));
}

// A nonlinear model written by the library as an MPI file: its rows come back from their
// instructions, and the text solves to the model's optimum.
TEST_F(ModelFiles, InstructionListsBecomeText) {
  tpo->LINEAR = 0;
  run({"MODEL:", "MIN = (X - 1) ^ 2 + (Y - 2) ^ 2;", "[C] X + Y <= 2;", "[D] X * Y >= 0.25;", "END",
       "GEN"});
  ASSERT_TRUE(messages().empty()) << ::testing::PrintToString(host.screen);
  const std::string mpi = path("model.mpi");
  ASSERT_EQ(ZKwriteMPIFileZ(&tpo->SOLVMODEL, mpi.c_str()), 0);
  host.calls.clear();
  ASSERT_EQ(load("model.mpi", kModelFileMpi), kLoadDone) << ::testing::PrintToString(host.screen);
  EXPECT_EQ(modelText(),
            (Lines{" MODEL:", " TITLE model;", " [OBJ00000] MIN= ( X - 1) ^ 2 + ( Y - 2) ^ 2;",
                   " [C] X + Y <= 2;", " [D] X * Y >= 0.25;", " END"}));
  run({"GO"});
  EXPECT_NEAR(objective(), 0.5, 1e-6);
}

// Instructions that the engine did not write have no marks of the model text: the relation and a
// right side of 0 are added, and a free row is kept as one that no point violates.
TEST_F(ModelFiles, UnmarkedInstructionsGetTheirRelation) {
  file("plain.mpi",
       "BEGINMODEL plain\nVARIABLES\n X 0 1 10 C\n Y 0 1 10 C\nOBJECTIVES\n COST MAXIMIZE\n"
       "  EP_PUSH_VAR X\n  EP_LOG\nCONSTRAINTS\n CAP L\n  EP_PUSH_VAR X\n  EP_PUSH_VAR Y\n"
       "  EP_MULTIPLY\n  EP_PUSH_NUM 2.5\n  EP_MINUS\n FREE N\n  EP_PUSH_VAR Y\n  EP_EXP\n"
       "ENDMODEL\n");
  ASSERT_EQ(load("plain.mpi", kModelFileMpi), kLoadDone) << ::testing::PrintToString(host.screen);
  EXPECT_EQ(modelText(), (Lines{" MODEL:", " TITLE plain;", " [COST] MAX= @LOG10( X);",
                                " [CAP] X * Y - 2.5 <= 0;", " [FREE] @EXP( Y) >= - 1e+30;",
                                " @BND( 0, X, 10); @BND( 0, Y, 10);", " END"}));
}

// At trace level 3 the instruction data are listed as read: the numbers, then each list's words
// by their position in the code (the objective's list numbered 0).
TEST_F(ModelFiles, TraceListsTheInstructionData) {
  file("trace.mpi",
       "BEGINMODEL trace\nVARIABLES\n X 0 1 10 C\nOBJECTIVES\n COST MINIMIZE\n"
       "  EP_PUSH_VAR X\n  EP_PUSH_NUM 2.5\n  EP_MULTIPLY\nCONSTRAINTS\n CAP L\n"
       "  EP_PUSH_VAR X\n  EP_EXP\n  EP_PUSH_NUM 4\n  EP_MINUS\nENDMODEL\n");
  tpo->TRACELVL = 3;
  ASSERT_EQ(load("trace.mpi", kModelFileMpi), kLoadDone) << ::testing::PrintToString(host.screen);
  const auto at = std::find(host.screen.begin(), host.screen.end(), " CONSTANT LIST:");
  ASSERT_NE(at, host.screen.end()) << ::testing::PrintToString(host.screen);
  const Lines listing(at, std::min(at + 16, host.screen.end()));
  EXPECT_EQ(listing,
            (Lines{" CONSTANT LIST:", "              1.         2.50000000000000",
                   "              2.         4.00000000000000", " BEGIN I-LIST:            0",
                   "              1.         1063", "              2.            0",
                   "              3.         1062", "              4.            0",
                   "              5.         1003", " BEGIN I-LIST:            1",
                   "              6.         1063", "              7.            0",
                   "              8.         1030", "              9.         1062",
                   "             10.            1", "             11.         1002"}));

  host.screen.clear();
  tpo->TRACELVL = 2;
  ASSERT_EQ(load("trace.mpi", kModelFileMpi), kLoadDone);
  EXPECT_FALSE(screenHas(" CONSTANT LIST:"));
}

// An instruction that the modelling language cannot write stops the text with message 327 and
// its code; the old model text stays.
TEST_F(ModelFiles, InstructionWithoutTextFormStopsTheText) {
  run({"MODEL:", "MIN = X;", "X >= 1;", "END"});
  const Lines before = modelText();
  host.calls.clear();
  file("trunc.mpi",
       "BEGINMODEL trunc\nVARIABLES\n X 0 1 10 C\nOBJECTIVES\n COST MINIMIZE\n"
       "  EP_PUSH_VAR X\n  EP_PUSH_NUM 1\n  EP_TRUNC\nCONSTRAINTS\n C L\n  EP_PUSH_VAR X\n"
       "  EP_PUSH_NUM 5\n  EP_MINUS\nENDMODEL\n");
  EXPECT_EQ(load("trunc.mpi", kModelFileMpi), kEquivalentNoText);
  EXPECT_EQ(messages(), (std::vector<int32_t>{327}));
  EXPECT_EQ(tpo->MSGINT[1], EP_TRUNC);
  EXPECT_EQ(modelText(), before);
}

TEST_F(ModelFiles, NamesAreMadeLegalUniqueAndCounted) {
  file("names.mps",
       "NAME\nROWS\n N obj\n L a-b\n L ab\nCOLUMNS\n 2X obj 1 a-b 1\n x ab 1\n X ab 1\n"
       "RHS\n RHS a-b 1 ab 2\nENDATA\n");
  EXPECT_EQ(load("names.mps"), kLoadDone);
  EXPECT_EQ(modelText(), (Lines{" MODEL:", " [OBJ] MIN= _2X;", " [A_B] _2X <= 1;",
                                " [AB] X + X_2 <= 2;", " END"}));
  // Variables "2X" (prefixed) and "X" (the same as "x" but for case); row "a-b".
  EXPECT_EQ(messages(), (std::vector<int32_t>{179}));
  EXPECT_EQ(tpo->MSGINT[1], 2);
  EXPECT_EQ(tpo->MSGINT[2], 1);
}

// Rows and variables share the text's names: a row named like a variable is renamed (netlib's
// BLEND numbers both, MIPLIB's BELL5 has a row and a column A1), and the text compiles.
TEST_F(ModelFiles, RowsNamedLikeVariablesAreRenamed) {
  file("shared.mps",
       "NAME\nROWS\n N 1\n L A1\n G 2\nCOLUMNS\n 1 1 1 A1 1\n A1 1 2 2 1\n"
       "RHS\n RHS A1 4 2 1\nENDATA\n");
  ASSERT_EQ(load("shared.mps"), kLoadDone);
  EXPECT_EQ(modelText(), (Lines{" MODEL:", " [_1_2] MIN= _1 + 2 * A1;", " [A1_2] _1 <= 4;",
                                " [_2] A1 >= 1;", " END"}));
  EXPECT_EQ(tpo->MSGINT[1], 1);
  EXPECT_EQ(tpo->MSGINT[2], 3);
  run({"GO"});
  EXPECT_NEAR(objective(), 2, 1e-9);
}

TEST_F(ModelFiles, NameListsOfTheText) {
  EXPECT_EQ(DEFNAMES(3, 'C'), (Lines{"C1", "C2", "C3"}));
  EXPECT_EQ(DEFNAMES(150, 'R').front(), "R001");
  EXPECT_EQ(DEFNAMES(150, 'R').back(), "R150");

  std::unordered_set<std::string> taken;
  Lines names = {" ab ", std::string(70, 'a'), "a.b", "A_B", "9" + std::string(63, 'z')};
  EXPECT_EQ(LEGALNAMES(names, taken), 4);
  EXPECT_EQ(names,
            (Lines{"AB", std::string(64, 'A'), "A_B", "A_B_2", "_9" + std::string(62, 'Z')}));
  // A second list of the same text keeps clear of the first one's names.
  Lines rows = {"ab", "r"};
  EXPECT_EQ(LEGALNAMES(rows, taken), 1);
  EXPECT_EQ(rows, (Lines{"AB_2", "R"}));

  struct Case {
    Lines names;
    int32_t width;
    bool done;
    Lines result;
  };
  const Case cases[] = {
      {{"X_SC000003", "NAC00000012"}, 2, true, {"X_SC04", "_NAC13"}},
      {{"X_SC009"}, 1, true, {"X_SC10"}},
      {{"X_SC000003", "PLAIN"}, 2, false, {"X_SC000003", "PLAIN"}},
      {{"X_SC010003"}, 2, false, {"X_SC010003"}},
      {{"X_SC"}, 2, false, {"X_SC"}},
  };
  for (const Case &c : cases) {
    Lines list = c.names;
    EXPECT_EQ(DETNAMES(list, c.width), c.done) << c.names[0];
    EXPECT_EQ(list, c.result) << c.names[0];
  }
}

// A title's characters that would end the statement or open a comment become blanks, and the
// text compiles.
TEST_F(ModelFiles, TitleKeepsClearOfStatementMarks) {
  file("marks.mps",
       "NAME          A!B (C,D\nROWS\n N  OBJ\n G  C\nCOLUMNS\n"
       "    X         OBJ                1.0   C                  1.0\n"
       "RHS\n    RHS       C                  2.0\nENDATA\n");
  ASSERT_EQ(load("marks.mps", kModelFileMps, kMpsLayoutFixed), kLoadDone);
  EXPECT_EQ(modelText().at(1), " TITLE A B  C D;");
  run({"GO"});
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(host.screen);
  EXPECT_NEAR(objective(), 2, 1e-9);
}

TEST_F(ModelFiles, TitleWrapsAndAnOverlongWordIsSplit) {
  tpo->LINLEN = 64;
  file("title.mps", "NAME " + std::string(100, 'B') +
                        "\nROWS\n N OBJ\n L C\nCOLUMNS\n X OBJ 1 C 1\nRHS\n RHS C 1\nENDATA\n");
  ASSERT_EQ(load("title.mps"), kLoadDone);
  const Lines text = modelText();
  ASSERT_GE(text.size(), 4u);
  EXPECT_EQ(text[1], " TITLE ");
  EXPECT_EQ(text[2], " " + std::string(52, 'B'));
  EXPECT_EQ(text[3], " " + std::string(48, 'B') + ";");
}

TEST_F(ModelFiles, ReadFailuresKeepTheOldTextAndSayWhy) {
  run({"MODEL:", "MIN = X;", "X >= 1;", "END"});
  const Lines before = modelText();
  host.calls.clear();

  std::string bad = "NAME\nROWS\n N OBJ\n L C\nCOLUMNS\n X OBJ 1 C 1\n";
  for (int i = 0; i < 5; ++i) bad += " X C 1\n";
  bad += " Y NOSUCHROW " + std::string(250, '9') + "\nENDATA\n";
  file("bad.mps", bad);
  EXPECT_EQ(load("bad.mps"), kLoadReadError);
  EXPECT_EQ(messages(), (std::vector<int32_t>{182}));
  EXPECT_EQ(tpo->MSGINT[1], 12);
  const std::string shown = argument(tpo->MSGTEXT2);
  EXPECT_EQ(shown.substr(0, 17), "     Y NOSUCHROW ");
  EXPECT_LE(shown.size(), 200u);
  EXPECT_EQ(modelText(), before);

  host.calls.clear();
  const std::string long_name = std::string(230, 'n') + ".mps";
  EXPECT_EQ(load(long_name), kLoadCannotOpen);
  EXPECT_EQ(messages(), (std::vector<int32_t>{7}));
  EXPECT_EQ(argument(tpo->MSGTEXT), path(long_name).substr(0, 200));
  EXPECT_EQ(modelText(), before);
}

TEST_F(ModelFiles, CommandsTakeTheWholeNameOrAskForOne) {
  file("my small.mps", kSmallMps);
  run({"RMPS", ""});
  EXPECT_TRUE(screenHas("File name?"));
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(tpo->NLINES, 0);

  run({"FRMPS   " + path("my small.mps")});
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(modelText().at(2), " [PROFIT] MAX= 3 * X + 2 * Y - Z + 10;");

  run({"RMPS " + path("missing.mps")});
  EXPECT_EQ(messages(), (std::vector<int32_t>{7}));
  EXPECT_EQ(argument(tpo->MSGTEXT), path("missing.mps"));
}

// Published optima of the public netlib and MIPLIB files.
struct PublishedCase {
  const char *name;
  const char *command;
  double optimum;
};

TEST_F(ModelFiles, NetlibFilesSolveToTheirPublishedOptimaThroughTheText) {
  const PublishedCase cases[] = {{"afiro", "RMPS", -4.6475314286e+02},
                                 {"sc50b", "FRMPS", -7.0000000000e+01},
                                 {"kb2", "RMPS", -1.7499001299e+03},
                                 {"blend", "RMPS", -3.0812149846e+01}};
  for (const PublishedCase &c : cases) {
    run({std::string(c.command) + " " + unpacked("netlib", c.name), "GO"});
    EXPECT_NEAR(objective(), c.optimum, 1e-6 * std::fabs(c.optimum)) << c.name;
  }
}

// Small MIPLIB files: the integer declarations of the text must survive for branch and bound to
// reach the published integer optimum, and the integer solution, its rows' slacks included, is
// reported as one that fits the model (no message 92).
TEST_F(ModelFiles, MiplibFilesSolveToTheirPublishedOptimaThroughTheText) {
  const PublishedCase cases[] = {
      {"p0033", "RMPS", 3089}, {"flugpl", "FRMPS", 1201500}, {"stein27", "RMPS", 18}};
  for (const PublishedCase &c : cases) {
    host.calls.clear();
    run({std::string(c.command) + " " + unpacked("miplib3", c.name), "GO"});
    EXPECT_NEAR(objective(ZK_DINFO_MIP_OBJ), c.optimum, 1e-6 * std::fabs(c.optimum)) << c.name;
    const std::vector<int32_t> shown = messages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 92), 0) << c.name;
  }
}

TEST_F(ModelFiles, ExportedMpsFileReadsBackAsTheSameModel) {
  const std::string source = unpacked("netlib", "afiro");
  run({"RMPS " + source, "GO", "SMPS " + path("out.mps")});
  ASSERT_TRUE(std::filesystem::exists(path("out.mps")));
  const NamedModel exported = readNamed(tpo->SOLVENV, path("out.mps"), kMpsLayoutFree);
  const NamedModel original = readNamed(tpo->SOLVENV, source, kMpsLayoutFree);
  EXPECT_EQ(exported.sense, original.sense);
  EXPECT_EQ(exported.costs, original.costs);
  EXPECT_EQ(exported.bounds, original.bounds);
  EXPECT_EQ(exported.rows, original.rows);
  EXPECT_EQ(exported.matrix, original.matrix);
  EXPECT_EQ(exported.matrix.size(), 83u);
  // Read back through the engine, it solves to the same optimum.
  run({"FRMPS " + path("out.mps"), "GO"});
  EXPECT_NEAR(objective(), -4.6475314286e+02, 1e-6 * 464.75314286);
}

// A maximization over subscripted names, exported and read back: the sense stays a maximization
// and every name keeps its closing parenthesis.
TEST_F(ModelFiles, ExportedMaximizationKeepsItsSenseAndItsSubscriptedNames) {
  run({"MODEL:", "SETS:", "S /1..2/: X;", "ENDSETS", "MAX = @SUM( S( I): (I + 1) * X( I));",
       "[CAP] @SUM( S( I): X( I)) <= 4;", "@FOR( S( I): [LIM] X( I) <= 3);", "END", "GO",
       "SMPS " + path("max.mps")});
  const NamedModel exported = readNamed(tpo->SOLVENV, path("max.mps"), kMpsLayoutFree);
  EXPECT_EQ(exported.sense, -1);
  EXPECT_EQ(exported.costs, (std::map<std::string, double>{{"X(1)", 2}, {"X(2)", 3}}));
  EXPECT_EQ(exported.rows, (std::map<std::string, std::pair<char, double>>{
                               {"CAP", {'L', 4}}, {"LIM(1)", {'L', 3}}, {"LIM(2)", {'L', 3}}}));
  run({"FRMPS " + path("max.mps"), "GO"});
  EXPECT_NEAR(objective(), 11, 1e-9);
}

TEST_F(ModelFiles, ExportNeedsAModelAndKeepsTheNameAsGiven) {
  const int32_t kind = kExportMps;
  const std::string target = path("none.mps");
  MODEXPORT(engine.work, tpo, target.c_str(), static_cast<int32_t>(target.size()), &kind);
  EXPECT_EQ(messages(), (std::vector<int32_t>{5}));
  EXPECT_FALSE(std::filesystem::exists(target));

  EXPECT_EQ(exportBaseName("plan.mps"), "plan");
  EXPECT_EQ(exportBaseName("plan"), "plan");
  EXPECT_EQ(exportBaseName("run.v2/plan"), "run.v2/plan");
  EXPECT_EQ(exportBaseName("run.v2/plan.x.mps"), "run.v2/plan.x");
}

// A stochastic model goes to four files named after the given name without its extension, each
// checked before any is written; one that cannot be made stops the export and the message names
// the base. A model marked stochastic that the library holds no stochastic data for is refused
// by its writer, and the files the check made go again.
TEST_F(ModelFiles, StochasticExportNamesItsFourFiles) {
  run({"MODEL:", "MIN = X;", "X >= 1;", "END", "GEN"});
  host.calls.clear();
  tpo->STOCIND = 0;
  const int32_t kind = kExportMps;
  const std::string target = path("plan.mps");
  MODEXPORT(engine.work, tpo, target.c_str(), static_cast<int32_t>(target.size()), &kind);
  EXPECT_EQ(messages(), (std::vector<int32_t>{191}));
  for (const char *extension : {".SMPS", ".CORE", ".TIME", ".STOC"}) {
    EXPECT_FALSE(std::filesystem::exists(path("plan") + extension)) << extension;
  }

  host.calls.clear();
  const std::string unwritable = path("no such folder/plan.mpi");
  const int32_t mpi = kExportMpi;
  MODEXPORT(engine.work, tpo, unwritable.c_str(), static_cast<int32_t>(unwritable.size()), &mpi);
  EXPECT_EQ(messages(), (std::vector<int32_t>{7}));
  EXPECT_EQ(argument(tpo->MSGTEXT), path("no such folder/plan"));
}

// The farmer's stochastic program exported as an SMPI file set: the library reads the set back as
// the same stochastic program, whose expected value is -108390; the index file names the three
// files.
TEST_F(ModelFiles, StochasticExportReadsBackAsTheSameStochasticProgram) {
  // The random yields multiply the plantings: the model is generated as a general one.
  tpo->LINEAR = 0;
  std::vector<std::string> script = farmerModel();
  script.insert(script.begin(), "MODEL:");
  script.push_back("SMPI " + path("farmer.mpi"));
  run(script);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(fileLines("farmer.SMPI"),
            (Lines{"    " + path("farmer.CORE"), "    " + path("farmer.TIME"),
                   "    " + path("farmer.STOC")}));
  int error = 0;
  SolverModel *model = ZKcreateModel(static_cast<SolverEnv *>(tpo->SOLVENV), &error);
  ASSERT_EQ(ZKreadSMPIFile(model, path("farmer.CORE").c_str(), path("farmer.TIME").c_str(),
                           path("farmer.STOC").c_str()),
            0);
  int status = 0;
  ASSERT_EQ(ZKsolveSP(model, &status), 0);
  double expected_value = 0.0;
  ASSERT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, 0, &expected_value), 0);
  EXPECT_NEAR(expected_value, -108390.0, 1e-3);
  ZKdeleteModel(&model);
}

}  // namespace
