// The MPS reader's quadratic, cone, set and semicontinuous sections: what the reader makes of
// them (read into the staged model) and what the solver model holds after ZKreadMPSFile, in free
// and fixed format, with the public sample files that use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/lp_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

using mpstest::append_log_line;
using mpstest::ReadModel;
using zktest::TempFolder;

const char kHead[] =
    "NAME T\n"
    "ROWS\n"
    " N obj\n"
    " N spare\n"
    " L c1\n"
    " E c2\n"
    "COLUMNS\n"
    " x obj 1 c1 1\n"
    " y obj 2 c1 1\n"
    " z c2 1\n"
    "RHS\n"
    " rhs c1 4\n";

struct Read {
  Read(const std::string &text, int format = 0) : r(dir.write("s.mps", text), format), m(r.model) {}
  TempFolder dir;
  ReadModel r;
  const MpsModel &m;
};

// One quadratic term as the reader keeps it.
struct Term {
  int row, col1, col2;
  double value;
  bool operator==(const Term &) const = default;
};

std::vector<Term> terms(const MpsModel &m) {
  std::vector<Term> out;
  for (int k = 0; k < m.num_quadratic; ++k)
    out.push_back(
        {m.quadratic_rows[k], m.quadratic_cols1[k], m.quadratic_cols2[k], m.quadratic_values[k]});
  return out;
}

TEST(MpsReaderQuadratic, TermsAreReadAsTheyStandIntoTheirRows) {
  Read q(std::string(kHead) +
         "QSECTION obj\n"
         " x x 2\n"
         " x y 1\n"
         " y x 1\n"   // the mirror is a second term
         " w y 3\n"   // w is a new column
         " z\n"       // one field: skipped
         "QUADOBJ\n"  // a lone keyword changes nothing
         "QSECTION c1\n"
         " y y 4\n"
         "QSECTION spare\n"  // a dropped N row: its terms go
         " x x 9\n"
         "QSECTION c2\n"
         " z x -1.5\n"
         "BOUNDS\n"
         " UP b w 7\n"
         "ENDATA\n");
  ASSERT_EQ(q.r.rc, 0);
  const int x = q.r.col("x"), y = q.r.col("y"), z = q.r.col("z"), w = q.r.col("w");
  ASSERT_EQ(w, 3);
  std::vector<Term> expected = {{-1, x, x, 2}, {-1, y, x, 1}, {-1, y, x, 1},
                                {-1, w, y, 3}, {0, y, y, 4},  {1, z, x, -1.5}};
  EXPECT_EQ(terms(q.m), expected);
  // The new column has no entries, cost 0, and takes bounds like any other.
  EXPECT_EQ(q.m.col_lengths[w], 0);
  EXPECT_EQ(q.m.costs[w], 0.0);
  EXPECT_EQ(q.m.upper[w], 7.0);
  EXPECT_EQ(q.m.col_types[w], 'C');
}

TEST(MpsReaderQuadratic, EachKeywordOpensASectionOnTheObjectiveOrItsRow) {
  struct Case {
    const char *header;
    int row;
  };
  const Case cases[] = {{"QUADOBJ", -1},   {"QUADS", -1},        {"QMATRIX", -1},
                        {"QMATRIX c1", 0}, {"QSECTION obj", -1}, {"QSECTION c2", 1},
                        {"QUADS c1", -1}};
  for (const Case &c : cases) {
    Read q(std::string(kHead) + c.header + "\n x y 1\nENDATA\n");
    ASSERT_EQ(q.r.rc, 0) << c.header;
    ASSERT_EQ(q.m.num_quadratic, 1) << c.header;
    EXPECT_EQ(q.m.quadratic_rows[0], c.row) << c.header;
  }
}

TEST(MpsReaderQuadratic, SectionsFollowEachLinearSectionAndLeaveForALaterOne) {
  const char *files[] = {
      "NAME\nROWS\n N o\nCOLUMNS\n x o 1\nQUADOBJ\n x x 1\nRHS\nBOUNDS\n UP b x 2\nENDATA\n",
      "NAME\nROWS\n N o\nCOLUMNS\n x o 1\nRHS\nQUADOBJ\n x x 1\nRANGES\nENDATA\n",
      "NAME\nROWS\n N o\nCOLUMNS\n x o 1\nRHS\nBOUNDS\nQUADOBJ\n x x 1\nENDATA\n",
      "NAME\nROWS\n N o\nCOLUMNS\n x o 1\nQUADOBJ\n x x 1\nENDATA\n",
  };
  for (const char *text : files) {
    Read q(text);
    EXPECT_EQ(q.r.rc, 0) << text;
    EXPECT_EQ(q.m.num_quadratic, 1) << text;
  }
}

TEST(MpsReaderQuadratic, FixedFormatReadsTheRowOfAQsectionHeader) {
  Read q(
      "NAME          T\n"
      "ROWS\n"
      " N  obj\n"
      " L  c1\n"
      "COLUMNS\n"
      "    x         c1                   1\n"
      "RHS\n"
      "QSECTION      c1\n"
      "    x         x                  2.5\n"
      "    x         y\n"
      "QSECTION      obj\n"
      "    y         y                   -1\n"
      "ENDATA\n",
      1);
  ASSERT_EQ(q.r.rc, 0);
  std::vector<Term> expected = {{0, 0, 0, 2.5}, {0, 1, 0, 0.0}, {-1, 1, 1, -1}};
  EXPECT_EQ(terms(q.m), expected);
}

struct Cone {
  char type;
  std::vector<int> cols;
  std::string name;
  bool operator==(const Cone &) const = default;
};

std::vector<Cone> cones(const MpsModel &m) {
  std::vector<Cone> out;
  for (int k = 0; k < m.num_cones; ++k)
    out.push_back(
        {m.cone_types[k],
         std::vector<int>(m.cone_cols + m.cone_begins[k], m.cone_cols + m.cone_begins[k + 1]),
         m.cone_names[k]});
  return out;
}

TEST(MpsReaderCones, ConesTheirMembersAndNames) {
  Read c(std::string(kHead) +
         "CSECTION k1 0 QUAD\n"
         " x\n"  // one member is enough for a quadratic cone
         "CSECTION k2 0.0 RQUAD\n"
         " y\n"
         " v\n"  // a new column
         " z\n"
         "BOUNDS\n"
         " FR b x\n"
         "CSECTION k3 1 QUADRATIC\n"
         " w\n"
         "ENDATA\n");
  ASSERT_EQ(c.r.rc, 0);
  const int x = c.r.col("x"), y = c.r.col("y"), z = c.r.col("z"), v = c.r.col("v"),
            w = c.r.col("w");
  std::vector<Cone> expected = {{'Q', {x}, "k1"}, {'R', {y, v, z}, "k2"}, {'Q', {w}, "k3"}};
  EXPECT_EQ(cones(c.m), expected);
  EXPECT_EQ(c.m.num_cone_members, 5);
  EXPECT_EQ(c.m.lower[x], -1e30);
}

TEST(MpsReaderCones, FixedFormatHeadersCarryTheNameInColumns15To22) {
  Read c(
      "NAME          T\n"
      "ROWS\n"
      " N  obj\n"
      "COLUMNS\n"
      "    x         obj                  1\n"
      "RHS\n"
      "CSECTION      cone1           0  RQUAD\n"
      "    x\n"
      "    y\n"
      "ENDATA\n",
      1);
  ASSERT_EQ(c.r.rc, 0);
  std::vector<Cone> expected = {{'R', {0, 1}, "cone1   "}};
  EXPECT_EQ(cones(c.m), expected);
}

TEST(MpsReaderCones, AColumnInTwoConesLogsTheInvalidMark) {
  // Errors of the extension sections that the log explains at print level 5.
  struct Case {
    const char *tail;  // after kHead
    const char *message;
  };
  const Case cases[] = {
      {"CSECTION k1 0 QUAD\n x\n x\nENDATA\n", "\nMPS Reader: Invalid cone mark."},
      {"CSECTION k1 0 QUAD\n x\nCSECTION k2 0 QUAD\n x\nENDATA\n",
       "\nMPS Reader: Invalid cone mark."},
      {"QUADOBJ\n x x 1\nBOUNDS\nQSECTION c1\n x x 1\nENDATA\n",
       "\nMPS Reader: A second quadratic section; QSECTION headers must follow each other."},
  };
  TempFolder dir;
  std::string log;
  MpsReadOptions options;
  options.format = 0;
  options.print_level = 5;
  options.log = append_log_line;
  options.log_user_data = &log;
  for (const Case &c : cases) {
    log.clear();
    ReadModel r(dir.write("c.mps", std::string(kHead) + c.tail), options);
    EXPECT_EQ(r.rc, ZKERR_MPS_FILE_ERROR) << c.tail;
    EXPECT_NE(log.find(c.message), std::string::npos) << c.tail;
  }
}

struct Set {
  int type;
  std::vector<int> cols;
  bool operator==(const Set &) const = default;
};

std::vector<Set> sets(const MpsModel &m) {
  std::vector<Set> out;
  for (int s = 0; s < m.num_sets; ++s)
    out.push_back({m.set_types[s], std::vector<int>(m.set_cols + m.set_begins[s],
                                                    m.set_cols + m.set_begins[s + 1])});
  return out;
}

const char kSetFile[] =
    "NAME\n"
    "ROWS\n"
    " N obj\n"
    " L c1\n"
    "COLUMNS\n"
    " S2 s1 'MARKER' 'SOSORG'\n"
    " a c1 1\n"
    " S1 s2 'MARKER' 'SOSORG'\n"  // nested: ignored
    " b c1 1\n"
    " m1 'MARKER' 'INTORG'\n"  // integer markers inside a set
    " c c1 1\n"
    " m2 'MARKER' 'INTEND'\n"
    " S2 s1 'MARKER' 'SOSEND'\n"
    " d c1 1\n"
    " S1 s3 'MARKER' 'SOSORG'\n"
    " S1 s3 'MARKER' 'SOSEND'\n"  // a set without members
    " s4 'MARKER' 'SOSORG'\n"
    " e c1 1\n"
    " f c1 1\n"
    "RHS\n"
    "ENDATA\n";

TEST(MpsReaderSets, MarkersOpenSetsThatNewColumnsJoin) {
  Read s(kSetFile);
  ASSERT_EQ(s.r.rc, 0);
  // The set without members restricts nothing; the model holds no such set, so it goes.
  std::vector<Set> expected = {{2, {0, 1, 2}}, {3, {4, 5}}};
  EXPECT_EQ(sets(s.m), expected);
  EXPECT_EQ(s.m.num_set_members, 5);
  EXPECT_EQ(s.m.col_types[2], 'I');
  EXPECT_EQ(s.m.col_types[1], 'C');
  // Under the extended rules a marker without a kind opens a set of type 1.
  Read e(kSetFile, 2);
  ASSERT_EQ(e.r.rc, 0);
  EXPECT_EQ(sets(e.m)[1].type, 1);
}

TEST(MpsReaderSets, SetsTooSmallToRestrictAnythingGo) {
  Read s(
      "NAME\nROWS\n N obj\nCOLUMNS\n S1 s 'MARKER' 'SOSORG'\n S1 s 'MARKER' 'SOSEND'\n"
      " x obj 1\n S2 t 'MARKER' 'SOSORG'\n y obj 1\nRHS\nENDATA\n");
  ASSERT_EQ(s.r.rc, 0);
  EXPECT_EQ(s.m.num_sets, 0);
  EXPECT_EQ(s.m.set_types, nullptr);
  // A type-3 set without members stays for the model to judge.
  Read t(
      "NAME\nROWS\n N obj\nCOLUMNS\n s 'MARKER' 'SOSORG'\n s 'MARKER' 'SOSEND'\n"
      " S1 u 'MARKER' 'SOSORG'\n x obj 1\nRHS\nENDATA\n");
  ASSERT_EQ(t.r.rc, 0);
  std::vector<Set> expected = {{3, {}}, {1, {0}}};
  EXPECT_EQ(sets(t.m), expected);
}

TEST(MpsReaderSemicontinuous, ScBoundsAndTheLowerValue) {
  struct Case {
    const char *bounds;
    double lower, upper;
    bool semicont;
    double lower_value;
    char type;
  };
  const Case cases[] = {
      {" SC b x 5\n", 0, 5, true, 1, 'C'},
      {" SC b x 0.5\n", 0, 0.5, true, 0.5, 'C'},
      {" SC b x 0\n", 0, 0, false, 0, 'C'},
      {" SC b x 5\n LO b x 2\n", 0, 5, true, 2, 'C'},
      {" SC b x 5\n LI b x 2.5\n", 0, 5, true, 2, 'I'},
      {" LO b x 3\n SC b x 5\n", 0, 5, true, 1, 'C'},  // SC resets the lower bound
      {" SC b x 5\n SC b x 8\n LO b x 0\n", 0, 8, true, 0, 'C'},
      {" SC b x 5\n XX b x 1\n", 0, 5, true, 1, 'C'},  // an unknown kind changes nothing
  };
  for (const Case &c : cases) {
    Read s(std::string("NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\n y obj 1\nRHS\nBOUNDS\n") +
           c.bounds + "ENDATA\n");
    ASSERT_EQ(s.r.rc, 0) << c.bounds;
    EXPECT_EQ(s.m.lower[0], c.lower) << c.bounds;
    EXPECT_EQ(s.m.upper[0], c.upper) << c.bounds;
    EXPECT_EQ(s.m.col_types[0], c.type) << c.bounds;
    ASSERT_EQ(s.m.num_semicont, c.semicont ? 1 : 0) << c.bounds;
    if (!c.semicont) continue;
    EXPECT_EQ(s.m.semicont_cols[0], 0);
    EXPECT_EQ(s.m.semicont_lower[0], c.lower_value) << c.bounds;
  }
}

TEST(MpsReaderSemicontinuous, ColumnsCreatedAfterTheFirstScBound) {
  std::string bounds;
  for (int j = 0; j < 40; ++j) bounds += " SC b c" + std::to_string(j) + " 3\n";
  Read s("NAME\nROWS\n N obj\nCOLUMNS\n x obj 1\nRHS\nBOUNDS\n" + bounds + "ENDATA\n");
  ASSERT_EQ(s.r.rc, 0);
  ASSERT_EQ(s.m.num_semicont, 40);
  EXPECT_EQ(s.m.semicont_cols[39], 40);
  EXPECT_EQ(s.m.upper[40], 3.0);
}

// ---- The solver model after ZKreadMPSFile ----

struct SectionModel : ModelFixture {
  int read(const std::string &text, int format = 0) {
    return ZKreadMPSFile(model, dir.write("m.mps", text).c_str(), format);
  }
  TempFolder dir;
};

TEST_F(SectionModel, ConesSetsAndSemicontinuousColumnsReachTheModel) {
  ASSERT_EQ(read(std::string(kSetFile).substr(0, std::string(kSetFile).find("RHS")) +
                 "RHS\nRANGES\n r c1 2\nBOUNDS\n SC b f 6\n LO b f 2\n"
                 "CSECTION k1 0 RQUAD\n a\n b\nCSECTION k2 0 QUAD\n d\nENDATA\n"),
            0);
  int n = 0, cones = 0, cone_nz = 0;
  ASSERT_EQ(ZKgetDimensions(model, &n, nullptr, &cones, nullptr, nullptr, &cone_nz, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(n, 7);  // six columns and the range row's slack
  EXPECT_EQ(cones, 2);
  EXPECT_EQ(cone_nz, 3);
  char type = 0;
  int count = 0, cols[3] = {};
  ASSERT_EQ(ZKgetConeDatai(model, 0, &type, &count, cols), 0);
  EXPECT_EQ(type, 'R');
  EXPECT_EQ(count, 2);
  char name[32];
  ASSERT_EQ(ZKgetConeNamei(model, 1, name), 0);
  EXPECT_STREQ(name, "k2");
  int num_sets = 0, members = 0;
  ASSERT_EQ(ZKgetSETSData(model, &num_sets, &members, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(num_sets, 2);
  EXPECT_EQ(members, 5);
  int semicont = 0, sc_col = -1;
  double lower = 0, upper = 0;
  ASSERT_EQ(ZKgetSemiContData(model, &semicont, &sc_col, &lower, &upper), 0);
  EXPECT_EQ(semicont, 1);
  EXPECT_EQ(sc_col, 5);
  EXPECT_EQ(lower, 2.0);
  EXPECT_EQ(upper, 6.0);
}

TEST_F(SectionModel, QuadraticTermsReachTheModel) {
  ASSERT_EQ(read(std::string(kHead) + "QSECTION obj\n x x 2\n x y 1\n y x 1\nQSECTION c1\n"
                                      " y y 4\nENDATA\n"),
            0);
  int qc_nz = 0;
  ASSERT_EQ(ZKgetDimensions(model, nullptr, nullptr, nullptr, nullptr, &qc_nz, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            0);
  // The model merges a term with its mirror.
  EXPECT_EQ(qc_nz, 3);
  int count = 0;
  ASSERT_EQ(ZKgetQCDatai(model, 0, &count, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(SectionModel, AFullMatrixAndOneTriangleGiveTheSameObjective) {
  // QMATRIX lists a product under both orders of its columns, QUADOBJ once; the model keeps the
  // mean of a pair's terms, so neither doubles the product.
  auto objective_terms = [this](const char *section) {
    int error = 0;
    ZKdeleteModel(&model);
    model = ZKcreateModel(env, &error);
    EXPECT_EQ(read(std::string(kHead) + section + "ENDATA\n"), 0) << section;
    int count = 0;
    EXPECT_EQ(ZKgetQCDatai(model, -1, &count, nullptr, nullptr, nullptr), 0);
    std::vector<int> cols1(count), cols2(count);
    std::vector<double> values(count);
    EXPECT_EQ(ZKgetQCDatai(model, -1, &count, cols1.data(), cols2.data(), values.data()), 0);
    std::vector<Term> out;
    for (int k = 0; k < count; ++k) out.push_back({-1, cols1[k], cols2[k], values[k]});
    return out;
  };
  std::vector<Term> triangle = objective_terms("QUADOBJ\n x x 4\n x y -1\n y y 2\n");
  ASSERT_EQ(triangle.size(), 3u);
  EXPECT_EQ(objective_terms("QMATRIX\n x x 4\n x y -1\n y x -1\n y y 2\n"), triangle);
}

TEST_F(SectionModel, QuadraticTermsAndConesTogetherGive2030AndAnEmptyModel) {
  EXPECT_EQ(read(std::string(kHead) + "CSECTION k 0 QUAD\n x\nBOUNDS\nQUADOBJ\n y y 1\nENDATA\n"),
            ZKERR_MODEL_ALREADY_LOADED);
  int n = -1;
  EXPECT_EQ(ZKgetDimensions(model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
  // A quadratic section of a dropped N row leaves no term, so the cones load.
  EXPECT_EQ(
      read(std::string(kHead) + "CSECTION k 0 QUAD\n x\nBOUNDS\nQSECTION spare\n y y 1\nENDATA\n"),
      0);
}

TEST_F(SectionModel, RefusedMemoryEndsInOutOfMemoryWithAnEmptyModel) {
  std::string text = std::string(kSetFile).substr(0, std::string(kSetFile).find("RHS")) +
                     "RHS\nBOUNDS\n SC b f 6\nCSECTION k1 0 RQUAD\n a\n b\nQUADOBJ\n a a 1\n"
                     "ENDATA\n";
  // The cones and the quadratic term refuse each other: leave the term out.
  text = text.substr(0, text.find("QUADOBJ")) + "ENDATA\n";
  std::string path = dir.write("f.mps", text);
  for (int nth = 1;; ++nth) {
    int rc = 0;
    {
      RefusingHeap heap(nth);
      rc = ZKreadMPSFile(model, path.c_str(), 0);
    }
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY) << nth;
    ASSERT_EQ(ZKgetDimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              ZKERR_INFO_NOT_AVAILABLE)
        << nth;
  }
}

// ---- The public sample files ----

// The text of a sample without the lines from `from` up to (not including) `to`.
std::string without(const std::string &text, const std::string &from, const std::string &to) {
  size_t begin = text.find(from);
  size_t end = text.find(to, begin);
  return text.substr(0, begin) + text.substr(end);
}

TEST_F(SectionModel, SampleFilesWithAnSosSectionStopThere) {
  // The files carry a section "SOS" that the format does not have.
  for (const char *file : {"samples/conic.mps", "samples/sections.mps"}) {
    for (int format : {0, 1}) {
      ASSERT_EQ(read(mpstest::fixture_text(file), format), ZKERR_MPS_FILE_ERROR) << file;
      int line = 0;
      char text[ZK_FILE_ERROR_TEXT_SIZE];
      ASSERT_EQ(ZKgetFileError(model, &line, text), 0);
      EXPECT_STREQ(text, "SOS") << file;
    }
  }
}

TEST_F(SectionModel, TheConicSampleReadsWithoutItsSosSection) {
  std::string text = without(mpstest::fixture_text("samples/conic.mps"), "SOS\n", "QUADOBJ");
  std::string quadratic =
      text.substr(text.find("QUADOBJ"), text.find("CSECTION") - text.find("QUADOBJ"));
  std::string cones =
      text.substr(text.find("CSECTION"), text.find("ENDATA") - text.find("CSECTION"));
  std::string linear = text.substr(0, text.find("QUADOBJ"));
  int error = 0;
  for (int format : {0, 1}) {
    // A cone section cannot follow a quadratic section.
    EXPECT_EQ(read(text, format), ZKERR_MPS_FILE_ERROR) << format;
    int line = 0;
    char line_text[ZK_FILE_ERROR_TEXT_SIZE];
    ASSERT_EQ(ZKgetFileError(model, &line, line_text), 0);
    EXPECT_STREQ(line_text, "CSECTION      cone1       0.0          QUAD");
    // Cones first (after COLUMNS), then the quadratic objective: they exclude each other.
    size_t rhs = linear.find("RHS");
    EXPECT_EQ(
        read(linear.substr(0, rhs) + cones + linear.substr(rhs) + quadratic + "ENDATA\n", format),
        ZKERR_MODEL_ALREADY_LOADED);

    ASSERT_EQ(read(linear + cones + "ENDATA\n", format), 0) << format;
    int n = 0, num_cones = 0, cone_nz = 0;
    ASSERT_EQ(ZKgetDimensions(model, &n, nullptr, &num_cones, nullptr, nullptr, &cone_nz, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(n, 16);  // 15 columns and the slack of the ranged row
    EXPECT_EQ(num_cones, 2);
    EXPECT_EQ(cone_nz, 7);
    char type = 0;
    ASSERT_EQ(ZKgetConeDatai(model, 1, &type, nullptr, nullptr), 0);
    EXPECT_EQ(type, 'R');
    ZKdeleteModel(&model);
    model = ZKcreateModel(env, &error);

    ASSERT_EQ(read(linear + quadratic + "ENDATA\n", format), 0) << format;
    int qc_nz = 0;
    ASSERT_EQ(ZKgetDimensions(model, nullptr, nullptr, nullptr, nullptr, &qc_nz, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(qc_nz, 3);
    ZKdeleteModel(&model);
    model = ZKcreateModel(env, &error);
  }
}

TEST(MpsReaderSamples, TheQuadraticProgramSample) {
  // The file ends its linear part with ENDATA, where reading stops; its quadratic objective
  // follows after a second NAME line. Read as it stands it is the linear program; joined into
  // one model it has one term per line of its QUADOBJ section.
  std::string text = mpstest::fixture_text("samples/share2qp.mps");
  Read lp(text, 1);
  ASSERT_EQ(lp.r.rc, 0);
  EXPECT_EQ(lp.m.num_quadratic, 0);
  EXPECT_EQ(lp.m.num_cols, 79);
  size_t quadobj = text.find("QUADOBJ");
  std::string joined = text.substr(0, text.find("ENDATA")) + text.substr(quadobj);
  int lines = 0;
  for (size_t p = text.find('\n', quadobj); p + 1 < text.size() && text[p + 1] == ' ';
       p = text.find('\n', p + 1))
    ++lines;
  for (int format : {0, 1}) {
    Read qp(joined, format);
    ASSERT_EQ(qp.r.rc, 0) << format;
    EXPECT_EQ(qp.m.num_quadratic, lines) << format;
    EXPECT_EQ(qp.m.num_cols, 79) << format;
    EXPECT_EQ(qp.m.quadratic_rows[0], -1);
  }
}

}  // namespace
