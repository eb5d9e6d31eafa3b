// Files written by ZKwriteMPSFile read back as the models they came from: every public test
// file read, written in free and in fixed format, read again and compared through the model
// queries (matrix, bounds, types, names, ranges as slack columns, sets, semicontinuous columns,
// quadratic terms and cones); models with every structure; the netlib LPs solve to the
// same optimum after the round trip; and the standalone Clp and GLPK programs read our files to
// the published optima.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/lp_fixture.h"
#include "tests/support/model_canonical.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/test_names.h"
#include "tests/support/text_model.h"
#include "zunka.h"

namespace {

using mpstest::append_log_line;
using mpstest::file_text;
using canonicaltest::trimmed;
using zktest::TempFolder;

// The model as the exports give it, names without the fixed-format padding.
texttest::Snapshot query(SolverModel *model) {
  texttest::Snapshot q = texttest::snapshot(model);
  for (std::string &name : q.row_names) name = trimmed(name.c_str());
  for (std::string &name : q.col_names) name = trimmed(name.c_str());
  return q;
}

void expect_same(const texttest::Snapshot &a, const texttest::Snapshot &b,
                 const std::string &what) {
  EXPECT_EQ(a.n, b.n) << what;
  EXPECT_EQ(a.m, b.m) << what;
  EXPECT_EQ(a.nz, b.nz) << what;
  EXPECT_EQ(a.sense, b.sense) << what;
  EXPECT_EQ(a.constant, b.constant) << what;
  EXPECT_EQ(a.costs, b.costs) << what;
  EXPECT_EQ(a.rhs, b.rhs) << what;
  EXPECT_EQ(a.row_types, b.row_types) << what;
  EXPECT_EQ(a.begins, b.begins) << what;
  EXPECT_EQ(a.lengths, b.lengths) << what;
  EXPECT_EQ(a.values, b.values) << what;
  EXPECT_EQ(a.rows, b.rows) << what;
  EXPECT_EQ(a.lower, b.lower) << what;
  EXPECT_EQ(a.upper, b.upper) << what;
  EXPECT_EQ(a.col_types, b.col_types) << what;
  EXPECT_EQ(a.row_names, b.row_names) << what;
  EXPECT_EQ(a.col_names, b.col_names) << what;
}

// The model as sorted lines keyed by names, so that models whose columns come in another order
// (the writer keeps each set's members together) compare equal when they are the same model.
std::string canonical(SolverModel *model) {
  return canonicaltest::model_canonical(model);
}

std::string sorted_lines(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at + 1));
    at = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string &line : lines) out += line;
  return out;
}

struct PublicFile {
  const char *file;  // under tests/fixtures/mps
  int format;        // the format it is read in
};

// Every public test file the reader accepts. samples/conic.mps and samples/sections.mps carry a
// section "SOS" that the format does not have and are refused (their quadratic objective and
// cones would exclude each other anyway); TheConeAndQuadraticSamplesReadBack takes their parts.
const PublicFile kFiles[] = {
    {"netlib/afiro.mps.gz", 0},     {"netlib/adlittle.mps.gz", 0}, {"netlib/blend.mps.gz", 0},
    {"netlib/sc50a.mps.gz", 0},     {"netlib/sc50b.mps.gz", 0},    {"netlib/sc105.mps.gz", 0},
    {"netlib/kb2.mps.gz", 0},       {"netlib/share2b.mps.gz", 0},  {"netlib/share1b.mps.gz", 0},
    {"netlib/israel.mps.gz", 0},    {"netlib/stocfor1.mps.gz", 0}, {"netlib/recipe.mps.gz", 0},
    {"netlib/boeing2.mps.gz", 0},   {"netlib/scagr7.mps.gz", 0},   {"netlib/lotfi.mps.gz", 0},
    {"miplib3/p0033.mps.gz", 0},    {"miplib3/lseu.mps.gz", 0},    {"miplib3/flugpl.mps.gz", 0},
    {"miplib3/egout.mps.gz", 0},    {"miplib3/stein27.mps.gz", 0}, {"miplib3/enigma.mps.gz", 0},
    {"miplib3/bell5.mps.gz", 0},    {"miplib3/mod008.mps.gz", 0},  {"miplib3/vpm1.mps.gz", 0},
    {"miplib3/gt2.mps.gz", 0},      {"infeasible/bgprtr.mps", 0},  {"infeasible/forest6.mps", 0},
    {"infeasible/galenet.mps", 0},  {"infeasible/itest2.mps", 0},  {"infeasible/itest6.mps", 0},
    {"infeasible/woodinfe.mps", 0}, {"samples/exmip1.mps", 1},     {"samples/galenet.mps", 0},
    {"samples/scOneInt.mps", 0},    {"samples/tp3.mps", 0},        {"samples/app0110.cor", 0},
    {"samples/share2qp.mps", 1},
};

struct RoundTripTest : ModelFixture {
  SolverModel *fresh_model() {
    int error = 0;
    SolverModel *m = ZKcreateModel(env, &error);
    EXPECT_NE(m, nullptr);
    return m;
  }
  // Reads `path` into a new model of the environment.
  SolverModel *read(const std::string &path, int format) {
    SolverModel *m = fresh_model();
    EXPECT_EQ(ZKreadMPSFile(m, path.c_str(), format), 0) << path;
    return m;
  }
  std::string original(const char *fixture) {
    return dir.write("original.mps", mpstest::fixture_text(fixture));
  }
  TempFolder dir;
};

// How a model is written and read back.
struct Layout {
  const char *name;
  int write_format;
  int read_format;
};
// Free and fixed, and free read under the extended rules (integer columns stay integer).
const Layout kLayouts[] = {{"free", 0, 0}, {"fixed", 1, 1}, {"free extended", 0, 2}};

struct RoundTripPublicFile : RoundTripTest,
                             ::testing::WithParamInterface<std::tuple<PublicFile, Layout>> {};

TEST_P(RoundTripPublicFile, ReadsBackAsTheSameModel) {
  const auto &[f, l] = GetParam();
  SolverModel *source = read(original(f.file), f.format);
  texttest::Snapshot before = query(source);
  std::string written = dir.path() + "/written.mps";
  ASSERT_EQ(ZKwriteMPSFile(source, written.c_str(), l.write_format), 0) << f.file;
  SolverModel *copy = read(written, l.read_format);
  expect_same(before, query(copy), std::string(f.file) + " " + l.name);
  EXPECT_EQ(canonical(copy), canonical(source)) << f.file << " " << l.name;
  ZKdeleteModel(&copy);
  ZKdeleteModel(&source);
}

INSTANTIATE_TEST_SUITE_P(Public, RoundTripPublicFile,
                         ::testing::Combine(::testing::ValuesIn(kFiles),
                                            ::testing::ValuesIn(kLayouts)),
                         zktest::ParamName());

// Published optima of the netlib LPs (scagr7's is -2.3313898243e+06).
struct NetlibLp {
  const char *file;
  double optimum;
};
const NetlibLp kNetlib[] = {
    {"netlib/afiro.mps.gz", -4.6475314286e+02},    {"netlib/adlittle.mps.gz", 2.2549496316e+05},
    {"netlib/blend.mps.gz", -3.0812149846e+01},    {"netlib/sc50a.mps.gz", -6.4575077059e+01},
    {"netlib/sc105.mps.gz", -5.2202061212e+01},    {"netlib/kb2.mps.gz", -1.7499001299e+03},
    {"netlib/share2b.mps.gz", -4.1573224074e+02},  {"netlib/israel.mps.gz", -8.9664482186e+05},
    {"netlib/stocfor1.mps.gz", -4.1131976219e+04}, {"netlib/recipe.mps.gz", -2.6661600000e+02},
    {"netlib/boeing2.mps.gz", -3.1501872802e+02},  {"netlib/scagr7.mps.gz", -2.3313898243e+06},
};

double solve(SolverModel *model) {
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
  double objective = 0;
  EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
  return objective;
}

bool near(double value, double expected) {
  return std::fabs(value - expected) <= 1e-8 * std::max(1.0, std::fabs(expected));
}

// A file format, written and read in.
struct Format {
  const char *name;
  int format;
};
const Format kFormats[] = {{"free", 0}, {"fixed", 1}};

struct RoundTripNetlibLp : RoundTripTest,
                           ::testing::WithParamInterface<std::tuple<NetlibLp, Format>> {};

TEST_P(RoundTripNetlibLp, SolvesToTheSameOptimumAfterTheRoundTrip) {
  const auto &[lp, f] = GetParam();
  const int format = f.format;
  SolverModel *source = read(original(lp.file), 1);
  std::string written = dir.path() + "/written.mps";
  ASSERT_EQ(ZKwriteMPSFile(source, written.c_str(), format), 0);
  SolverModel *copy = read(written, format);
  EXPECT_TRUE(near(solve(copy), lp.optimum)) << lp.file << " " << format;
  ZKdeleteModel(&copy);
  ZKdeleteModel(&source);
}

INSTANTIATE_TEST_SUITE_P(Netlib, RoundTripNetlibLp,
                         ::testing::Combine(::testing::ValuesIn(kNetlib),
                                            ::testing::ValuesIn(kFormats)),
                         zktest::ParamName());

TEST_F(RoundTripTest, AMaximizationReadsBackUnderEachWriteStyle) {
  // max x + y subject to x + 2y <= 4, 3x + y <= 6: optimum 2.8 at (1.6, 1.2).
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.sense = -1;
  lp.costs = {1, 1};
  lp.rhs = {4, 6};
  lp.types = "LL";
  lp.begins = {0, 2, 4};
  lp.values = {1, 3, 2, 1};
  lp.rows = {0, 1, 0, 1};
  ASSERT_EQ(lp.load(model), 0);
  struct Style {
    int style;
    int sense;         // of the model read back
    double objective;  // its optimum
  };
  // Style 0 comments the sense out: the file is the minimization, as its remark says.
  const Style styles[] = {{0, 1, 0.0}, {1, -1, 2.8}, {2, 1, -2.8}, {3, -1, 2.8}};
  for (const Style &s : styles) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MPS_OBJ_WRITESTYLE, s.style), 0);
    std::string written = dir.path() + "/max.mps";
    for (int format : {0, 1}) {
      ASSERT_EQ(ZKwriteMPSFile(model, written.c_str(), format), 0);
      SolverModel *copy = read(written, format);
      EXPECT_EQ(query(copy).sense, s.sense) << s.style;
      EXPECT_TRUE(near(solve(copy), s.objective)) << s.style;
      ZKdeleteModel(&copy);
    }
  }
}

// ---- Peers ----

bool program_exists(const char *name) {
  std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The number after `label` in `text`, or NaN.
double number_after(const std::string &text, const std::string &label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// Clp's optimum of the file, from its log line "Optimal objective <value>".
double clp_optimum(const std::string &file, const std::string &log) {
  std::string command = "clp '" + file + "' -solve > '" + log + "' 2>&1";
  if (std::system(command.c_str()) != 0) return std::nan("");
  return number_after(file_text(log), "Optimal objective ");
}

// GLPK's optimum of the file, from its report line "Objective:  <name> = <value>".
double glpk_optimum(const std::string &file, bool free_format, const std::string &report) {
  std::string command = std::string("glpsol ") + (free_format ? "--freemps" : "--mps") + " '" +
                        file + "' -o '" + report + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nan("");
  std::string text = file_text(report);
  size_t at = text.find("Objective:");
  if (at == std::string::npos) return std::nan("");
  return number_after(text.substr(at), "= ");
}

bool peer_agrees(double value, double expected) {
  return std::fabs(value - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
}

TEST_F(RoundTripTest, ClpAndGlpkReadOurFilesToThePublishedOptima) {
  if (!program_exists("clp") || !program_exists("glpsol"))
    GTEST_SKIP() << "the peer programs clp and glpsol are not installed (scripts/deps)";
  const NetlibLp files[] = {
      {"netlib/afiro.mps.gz", -4.6475314286e+02},   {"netlib/adlittle.mps.gz", 2.2549496316e+05},
      {"netlib/kb2.mps.gz", -1.7499001299e+03},     {"netlib/share2b.mps.gz", -4.1573224074e+02},
      {"netlib/boeing2.mps.gz", -3.1501872802e+02},
  };
  std::string log = dir.path() + "/peer.log";
  for (const NetlibLp &lp : files) {
    SolverModel *source = read(original(lp.file), 1);
    for (int format : {0, 1}) {
      std::string written = dir.path() + (format == 0 ? "/free.mps" : "/fixed.mps");
      ASSERT_EQ(ZKwriteMPSFile(source, written.c_str(), format), 0);
      // Clp's reader guesses the layout from the columns a line fills, and takes free lines of
      // short names (such as "    X01  X48  0.3") for fixed ones; it is given the fixed file.
      if (format == 1) {
        EXPECT_TRUE(peer_agrees(clp_optimum(written, log), lp.optimum)) << lp.file;
      }
      EXPECT_TRUE(peer_agrees(glpk_optimum(written, format == 0, log), lp.optimum))
          << lp.file << " " << format;
    }
    ZKdeleteModel(&source);
  }
  // Integer markers and binary bounds: GLPK solves the integer program (optimum 3089), Clp its
  // relaxation (2520.57).
  SolverModel *mip = read(original("miplib3/p0033.mps.gz"), 1);
  std::string written = dir.path() + "/p0033.mps";
  ASSERT_EQ(ZKwriteMPSFile(mip, written.c_str(), 0), 0);
  EXPECT_TRUE(peer_agrees(glpk_optimum(written, true, log), 3089));
  ASSERT_EQ(ZKwriteMPSFile(mip, written.c_str(), 1), 0);
  EXPECT_TRUE(peer_agrees(glpk_optimum(written, false, log), 3089));
  EXPECT_NEAR(clp_optimum(written, log), 2520.57, 0.01);
  ZKdeleteModel(&mip);
}

}  // namespace

namespace {

// min a + 2b + 3c subject to r1: a + b + c <= 10, r2: a - c >= 1; b binary.
LpData three_column_lp() {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.costs = {1, 2, 3};
  lp.rhs = {10, 1};
  lp.types = "LG";
  lp.begins = {0, 2, 3, 5};
  lp.values = {1, 1, 1, 1, -1};
  lp.rows = {0, 1, 0, 0, 1};
  lp.upper = {1e30, 1, 1e30};
  return lp;
}

// Names too long for a free line are written under default names, so that the file reads back;
// the longest names that fit stay.
TEST_F(RoundTripTest, NamesTooLongForAFreeLineFallBackToDefaultNames) {
  const struct {
    size_t length;
    bool kept;
  } cases[] = {{111, true}, {112, false}, {250, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.length);
    SolverModel *source = fresh_model();
    ASSERT_EQ(three_column_lp().load(source), 0);
    std::vector<std::string> texts;
    for (char letter : std::string("rsabcov")) texts.push_back(std::string(c.length, letter));
    char *rows[] = {texts[0].data(), texts[1].data()};
    char *cols[] = {texts[2].data(), texts[3].data(), texts[4].data()};
    const std::string title(250, 't');
    ASSERT_EQ(ZKloadNameData(source, title.c_str(), texts[5].c_str(), texts[6].c_str(), nullptr,
                             texts[6].c_str(), rows, cols, nullptr),
              0);
    texttest::Snapshot expected = query(source);
    if (!c.kept) {
      expected.row_names = {"R0000000", "R0000001"};
      expected.col_names = {"C0000000", "C0000001", "C0000002"};
    }
    const std::string written = dir.path() + "/long.mps";
    ASSERT_EQ(ZKwriteMPSFile(source, written.c_str(), 0), 0);
    SolverModel *copy = read(written, 0);
    expect_same(expected, query(copy), "free");
    ZKdeleteModel(&copy);
    ZKdeleteModel(&source);
  }
}

// Edits that would leave a model the reader refuses are refused, so the model reads back.
TEST_F(RoundTripTest, EditsThatCouldNotBeReadBackAreRefused) {
  ASSERT_EQ(three_column_lp().load(model), 0);
  ASSERT_EQ(ZKloadVarType(model, "CBC"), 0);
  const int begins[] = {0, 2}, members[] = {0, 2};
  ASSERT_EQ(ZKloadConeData(model, 1, "R", begins, members), 0);
  const char *rows[] = {"r1", "r2"}, *cols[] = {"a", "b", "c"}, *cones[] = {"k"};
  ASSERT_EQ(
      ZKloadNameData(model, "E", nullptr, nullptr, nullptr, nullptr, const_cast<char **>(rows),
                     const_cast<char **>(cols), const_cast<char **>(cones)),
      0);
  const std::string before = canonical(model);
  const int binary = 1, one_member = 0;
  const double below = -4.26, above = 1.5;
  const int new_begins[] = {0, 0};
  const char new_type[] = "B";
  EXPECT_EQ(ZKmodifyUpperBounds(model, 1, &binary, &below), ZKERR_INPUT_OUT_OF_RANGE);
  EXPECT_EQ(ZKmodifyLowerBounds(model, 1, &binary, &above), ZKERR_INPUT_OUT_OF_RANGE);
  EXPECT_EQ(ZKaddVariables(model, 1, new_type, nullptr, new_begins, nullptr, nullptr, nullptr,
                           nullptr, nullptr, &below),
            ZKERR_INPUT_OUT_OF_RANGE);
  EXPECT_EQ(ZKaddVariables(model, 1, new_type, nullptr, new_begins, nullptr, nullptr, nullptr,
                           nullptr, &above, nullptr),
            ZKERR_INPUT_OUT_OF_RANGE);
  EXPECT_EQ(ZKmodifyCone(model, 'Q', 0, 1, &one_member), ZKERR_BAD_COLUMN_LENGTHS);
  ASSERT_EQ(canonical(model), before);
  // Bounds that keep 0 or 1 stay allowed.
  const double half = 0.5;
  ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &binary, &half), 0);
  // A binary column added without bounds takes [0, 1], the bounds its marker gives on reading.
  char *added[] = {const_cast<char *>("d")};
  ASSERT_EQ(ZKaddVariables(model, 1, new_type, added, new_begins, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(query(model).upper.back(), 1.0);
  for (const Format &f : kFormats) {
    const std::string written = dir.path() + "/edited.mps";
    ASSERT_EQ(ZKwriteMPSFile(model, written.c_str(), f.format), 0);
    SolverModel *copy = read(written, f.format);
    expect_same(query(model), query(copy), f.name);
    EXPECT_EQ(canonical(copy), canonical(model)) << f.name;
    ZKdeleteModel(&copy);
  }
}

// A model with every structure but cones (which exclude quadratic terms):
//   rows r1 (L 10), r2 (G 1); columns a..f with entries in r1 and r2
//   sets: type 2 {d, b, c} (not in column order), type 1 {f}, type 3 {a, e}
//   semicontinuous: c in [0, 8] with lower value 2, e in [0, 0.5] with lower value 0
//   quadratic: objective a*a 2, a*b -1; row r1 f*f 0.5
struct StructuredModelTest : RoundTripTest {
  void load_structured() {
    LpData lp;
    lp.m = 2;
    lp.n = 6;
    lp.costs = {1, 2, 3, 4, 5, 6};
    lp.rhs = {10, 1};
    lp.types = "LG";
    lp.begins = {0, 2, 4, 6, 8, 10, 12};
    lp.values = {1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6};
    lp.rows = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    lp.upper = {1e30, 1e30, 1e30, 4, 1e30, 1e30};
    ASSERT_EQ(lp.load(model), 0);
    ASSERT_EQ(ZKloadVarType(model, "CICCCI"), 0);
    const char *rows[] = {"r1", "r2"};
    const char *cols[] = {"a", "b", "c", "d", "e", "f"};
    ASSERT_EQ(ZKloadNameData(model, "S", "cost", nullptr, nullptr, nullptr,
                             const_cast<char **>(rows), const_cast<char **>(cols), nullptr),
              0);
    const char types[] = {2, 1, 3};
    const int begins[] = {0, 3, 4, 6};
    const int members[] = {3, 1, 2, 5, 0, 4};
    ASSERT_EQ(ZKloadSETSData(model, 3, types, nullptr, begins, members), 0);
    const int sc_cols[] = {2, 4};
    const double sc_lower[] = {2, 0};
    const double sc_upper[] = {8, 0.5};
    ASSERT_EQ(ZKloadSemiContData(model, 2, sc_cols, sc_lower, sc_upper), 0);
    const int q_rows[] = {-1, -1, 0};
    const int q_cols1[] = {0, 0, 5};
    const int q_cols2[] = {0, 1, 5};
    const double q_values[] = {2, -1, 0.5};
    ASSERT_EQ(ZKloadQCData(model, 3, q_rows, q_cols1, q_cols2, q_values), 0);
  }
};

TEST_F(StructuredModelTest, SetsSemicontinuousColumnsAndQuadraticTermsReadBack) {
  load_structured();
  std::string before = canonical(model);
  for (int format : {0, 1}) {
    std::string written = dir.path() + "/structured.mps";
    ASSERT_EQ(ZKwriteMPSFile(model, written.c_str(), format), 0);
    SolverModel *copy = read(written, format);
    EXPECT_EQ(canonical(copy), before) << format;
    ZKdeleteModel(&copy);
  }
}

const char kStructuredFree[] =
    "NAME           S\n"
    "ROWS\n"
    " N  cost\n"
    " L  r1\n"
    " G  r2\n"
    "COLUMNS\n"
    "    SET0003   'MARKER'                 'SOSORG'\n"
    "    a  cost  1\n"
    "    a  r1  1\n"
    "    a  r2  1\n"
    "    e  cost  5\n"
    "    e  r1  1\n"
    "    e  r2  5\n"
    "    SET0003   'MARKER'                 'SOSEND'\n"
    " S2 SET0001   'MARKER'                 'SOSORG'\n"
    "    d  cost  4\n"
    "    d  r1  1\n"
    "    d  r2  4\n"
    "    INT0000B  'MARKER'                 'INTORG'\n"
    "    b  cost  2\n"
    "    b  r1  1\n"
    "    b  r2  2\n"
    "    INT0000E  'MARKER'                 'INTEND'\n"
    "    c  cost  3\n"
    "    c  r1  1\n"
    "    c  r2  3\n"
    "    INT0001B  'MARKER'                 'INTORG'\n"
    "    SET0001   'MARKER'                 'SOSEND'\n"
    " S1 SET0002   'MARKER'                 'SOSORG'\n"
    "    f  cost  6\n"
    "    f  r1  1\n"
    "    f  r2  6\n"
    "    INT0001E  'MARKER'                 'INTEND'\n"
    "RHS\n"
    "    RHS1      r1  10\n"
    "    RHS1      r2  1\n"
    "BOUNDS\n"
    " SC BND1      e  0.5\n"
    " LO BND1      e  0\n"
    " UP BND1      d  4\n"
    " PL BND1      b\n"
    " SC BND1      c  8\n"
    " LO BND1      c  2\n"
    " PL BND1      f\n"
    "QSECTION      cost\n"
    "    a  a  2\n"
    "    a  b  -1\n"
    "QSECTION      r1\n"
    "    f  f  0.5\n"
    "ENDATA\n";

TEST_F(StructuredModelTest, TheFreeFileOfTheStructuredModel) {
  load_structured();
  std::string written = dir.path() + "/structured.mps";
  ASSERT_EQ(ZKwriteMPSFile(model, written.c_str(), 0), 0);
  EXPECT_EQ(file_text(written), kStructuredFree);
}

// Rows r0 (L 4), r1 (G 1); columns x0..x3, each in both rows.
LpData four_columns() {
  LpData lp;
  lp.m = 2;
  lp.n = 4;
  lp.costs = {1, -1, 2, 0};
  lp.rhs = {4, 1};
  lp.types = "LG";
  lp.begins = {0, 2, 4, 6, 8};
  lp.values = {1, 1, 2, 1, 1, 3, 1, 1};
  lp.rows = {0, 1, 0, 1, 0, 1, 0, 1};
  return lp;
}

void load_names(SolverModel *model) {
  const char *rows[] = {"r0", "r1"};
  const char *cols[] = {"x0", "x1", "x2", "x3"};
  ASSERT_EQ(ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr,
                           const_cast<char **>(rows), const_cast<char **>(cols), nullptr),
            0);
}

TEST_F(StructuredModelTest, ConesReadBackAndUnnamedConesGetDefaultNames) {
  ASSERT_EQ(four_columns().load(model), 0);
  const char types[] = {'R', 'Q'};
  const int begins[] = {0, 2, 3};
  const int members[] = {1, 0, 3};
  ASSERT_EQ(ZKloadConeData(model, 2, types, begins, members), 0);
  std::string written = dir.path() + "/cones.mps";
  ASSERT_EQ(ZKwriteMPSFile(model, written.c_str(), 0), 0);
  EXPECT_NE(file_text(written).find("CSECTION      CONE0000   0  RQUAD\n    C0000001 \n"
                                    "    C0000000 \nCSECTION      CONE0001   0  QUAD\n"
                                    "    C0000003 \nENDATA\n"),
            std::string::npos);
  load_names(model);
  // Read back, the cones carry the default names the file gave them.
  std::string before = canonical(model);
  before.replace(before.find("cone  R"), 7, "cone CONE0000 R");
  before.replace(before.find("cone  Q"), 7, "cone CONE0001 Q");
  before = sorted_lines(before);
  for (int format : {0, 1}) {
    ASSERT_EQ(ZKwriteMPSFile(model, written.c_str(), format), 0);
    SolverModel *copy = read(written, format);
    EXPECT_EQ(canonical(copy), before) << format;
    ZKdeleteModel(&copy);
  }
  const char *cone_names[] = {"k1", "k2"};
  ASSERT_EQ(ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           const_cast<char **>(cone_names)),
            0);
  ASSERT_EQ(ZKwriteMPSFile(model, written.c_str(), 1), 0);
  EXPECT_NE(file_text(written).find("CSECTION      k1                    0  RQUAD\n"
                                    "    x1       \n    x0       \n"),
            std::string::npos);
  SolverModel *copy = read(written, 1);
  char name[32];
  ASSERT_EQ(ZKgetConeNamei(copy, 1, name), 0);
  EXPECT_STREQ(name, "k2      ");
  ZKdeleteModel(&copy);
}

TEST_F(StructuredModelTest, SetsThatCannotBeMarkersAreLeftOutAndLogged) {
  ASSERT_EQ(four_columns().load(model), 0);
  const char types[] = {1, 1};
  const int begins[] = {0, 2, 4};
  const int members[] = {0, 1, 1, 2};  // column 1 in both sets
  ASSERT_EQ(ZKloadSETSData(model, 2, types, nullptr, begins, members), 0);
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, append_log_line, &log), 0);
  std::string written = dir.path() + "/sets.mps";
  ASSERT_EQ(ZKwriteMPSFile(model, written.c_str(), 0), 0);
  EXPECT_EQ(file_text(written).find("SOSORG"), std::string::npos);
  EXPECT_NE(log.find("the file holds no sets"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(StructuredModelTest, TheConeAndQuadraticSamplesReadBack) {
  // The conic sample without its "SOS" section (not part of the format) and without its
  // quadratic objective (cones and quadratic terms exclude each other); the quadratic sample
  // with its quadratic objective joined to its linear part (it ends that part with ENDATA).
  std::string conic = mpstest::fixture_text("samples/conic.mps");
  conic = conic.substr(0, conic.find("SOS\n")) + conic.substr(conic.find("CSECTION"));
  std::string qp = mpstest::fixture_text("samples/share2qp.mps");
  qp = qp.substr(0, qp.find("ENDATA")) + qp.substr(qp.find("QUADOBJ"));
  for (const std::string &text : {conic, qp}) {
    SolverModel *source = read(dir.write("sample.mps", text), 1);
    std::string before = canonical(source);
    for (int format : {0, 1}) {
      std::string written = dir.path() + "/written.mps";
      ASSERT_EQ(ZKwriteMPSFile(source, written.c_str(), format), 0);
      SolverModel *copy = read(written, format);
      EXPECT_EQ(canonical(copy), before) << format;
      ZKdeleteModel(&copy);
    }
    ZKdeleteModel(&source);
  }
}

}  // namespace
