// The MPS reader on the public test sets: every linear and integer file reads with its published
// row, column, nonzero and integer counts, in fixed and in free format, and a file made on
// Windows (CRLF line ends) reads exactly like the same file with LF line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/mps_test_files.h"
#include "tests/support/test_names.h"
#include "zunka.h"

namespace {

using mpstest::ReadModel;
using zktest::TempFolder;

// The counts are compared with the staged model after a read, and the two flags decide which
// suites take the file. With both flags false it runs in the fixed, the free and the both-formats
// suite; with free_only set, as for samples/scOneInt.mps, it is left to the free suite alone.
// Setting both flags would drop a file from every parameterised suite without a failure.
struct PublicFile {
  const char *path;  // under tests/fixtures/mps
  int rows;          // constraints, the objective row not counted
  int cols;
  int nonzeros;  // matrix entries, the objective's not counted
  int objective_nonzeros;
  int integers;     // binary and general integer columns
  bool fixed_only;  // a name holds a blank, so only the fixed reader reads the file
  bool free_only;   // a number does not end at its field's last column
};

// Counts from the test sets' tables (netlib's nonzero counts include the objective's, which are
// given apart here).
constexpr PublicFile kPublicFiles[] = {
    {"netlib/afiro.mps.gz", 27, 32, 83, 5, 0, false, false},
    {"netlib/adlittle.mps.gz", 56, 97, 383, 82, 0, false, false},
    {"netlib/blend.mps.gz", 74, 83, 491, 30, 0, false, false},
    {"netlib/sc50a.mps.gz", 50, 48, 130, 1, 0, false, false},
    {"netlib/sc50b.mps.gz", 50, 48, 118, 1, 0, false, false},
    {"netlib/sc105.mps.gz", 105, 103, 280, 1, 0, false, false},
    {"netlib/kb2.mps.gz", 43, 41, 286, 5, 0, false, false},
    {"netlib/share2b.mps.gz", 96, 79, 694, 36, 0, false, false},
    {"netlib/share1b.mps.gz", 117, 225, 1151, 31, 0, false, false},
    {"netlib/israel.mps.gz", 174, 142, 2269, 89, 0, false, false},
    {"netlib/stocfor1.mps.gz", 117, 111, 447, 27, 0, false, false},
    {"netlib/recipe.mps.gz", 91, 180, 663, 89, 0, false, false},
    {"netlib/boeing2.mps.gz", 166, 143, 1196, 143, 0, false, false},
    {"netlib/scagr7.mps.gz", 129, 140, 420, 133, 0, false, false},
    {"netlib/lotfi.mps.gz", 153, 308, 1078, 8, 0, false, false},
    {"miplib3/p0033.mps.gz", 16, 33, 98, 33, 33, false, false},
    {"miplib3/lseu.mps.gz", 28, 89, 309, 85, 89, false, false},
    {"miplib3/flugpl.mps.gz", 18, 18, 46, 18, 11, false, false},
    {"miplib3/egout.mps.gz", 98, 141, 282, 110, 55, false, false},
    {"miplib3/stein27.mps.gz", 118, 27, 378, 27, 27, false, false},
    {"miplib3/enigma.mps.gz", 21, 100, 289, 9, 100, false, false},
    {"miplib3/bell5.mps.gz", 91, 104, 266, 74, 58, false, false},
    {"miplib3/mod008.mps.gz", 6, 319, 1243, 319, 319, false, false},
    {"miplib3/vpm1.mps.gz", 234, 378, 749, 168, 168, false, false},
    {"miplib3/gt2.mps.gz", 29, 188, 376, 92, 188, false, false},
    {"infeasible/bgprtr.mps", 20, 34, 64, 26, 0, false, false},
    {"infeasible/forest6.mps", 66, 95, 210, 60, 0, false, false},
    {"infeasible/galenet.mps", 8, 8, 16, 0, 0, false, false},
    {"infeasible/itest2.mps", 9, 4, 17, 0, 0, false, false},
    {"infeasible/itest6.mps", 11, 8, 20, 3, 0, false, false},
    {"infeasible/woodinfe.mps", 35, 89, 140, 69, 0, false, false},
    {"samples/exmip1.mps", 5, 8, 14, 3, 2, false, false},
    {"samples/galenet.mps", 8, 8, 16, 0, 0, false, false},
    {"samples/scOneInt.mps", 6, 6, 12, 6, 3, false, true},
    {"samples/tp3.mps", 3, 3, 5, 1, 3, false, false},
    {"samples/app0110.cor", 25, 60, 96, 40, 4, false, true},
};

// The costs array is dense, one value per column, so the objective's nonzeros have to be counted
// here rather than taken from num_nonzeros. For afiro the loop visits 32 columns and must find 5.
// A cost written as an explicit 0 does not count.
int count_nonzero_costs(const MpsModel &m) {
  int n = 0;
  for (int j = 0; j < m.num_cols; ++j) n += m.costs[j] != 0.0;
  return n;
}

// The fixture's text goes through a temporary model.mps, so the reader is tested on a real path. A
// failed ASSERT leaves this helper but not the test that called it, so checks added after a call
// would still run.
void expect_counts(const PublicFile &f, int format) {
  TempFolder dir;
  std::string path = dir.write("model.mps", mpstest::fixture_text(f.path));
  ReadModel r(path, format);
  // Stops before the counts if the read failed, since each of them would then fail too and hide
  // the cause. The message gives the line and text at which the reader stopped.
  ASSERT_EQ(r.rc, ZKERR_NO_ERROR) << f.path << " format " << format << ": line "
                                  << r.model.error_line << " '" << r.model.error_text << "'";
  EXPECT_EQ(r.model.num_rows, f.rows) << f.path;
  EXPECT_EQ(r.model.num_cols, f.cols) << f.path;
  EXPECT_EQ(r.model.num_nonzeros, f.nonzeros) << f.path;
  // With no repeated entries, the nonzero count above does not depend on how the reader counts
  // repeats.
  EXPECT_EQ(r.model.num_duplicate_entries, 0) << f.path;
  EXPECT_EQ(count_nonzero_costs(r.model), f.objective_nonzeros) << f.path;
  // The table has one integer count, so both types are added. This also keeps the sum valid under
  // the extended rules, where an integer column without an upper bound turns binary: the column
  // moves from 'I' to 'B' and the total stays, 11 for flugpl.
  EXPECT_EQ(r.count_types('B') + r.count_types('I'), f.integers) << f.path;
  EXPECT_EQ(r.model.error_line, 0);
}

// The public files a reader of one format takes: those not marked for the other format only.
std::vector<PublicFile> files_for(bool PublicFile::*other_format_only) {
  // The argument is a pointer to the flag that excludes a file, so one loop serves both formats.
  // Passing free_only keeps 34 of the 36 entries, leaving out scOneInt.mps and app0110.cor.
  std::vector<PublicFile> files;
  for (const PublicFile &f : kPublicFiles)
    if (!(f.*other_format_only)) files.push_back(f);
  return files;
}

// GoogleTest needs parameter names that are unique within a suite and made of letters, digits and
// underscores. The whole path goes in because two entries end in galenet.mps and differ only in
// their folder.
std::string file_name(const ::testing::TestParamInfo<PublicFile> &info) {
  return zktest::file_name_part(info.param.path);
}

using MpsReaderFixedFile = ::testing::TestWithParam<PublicFile>;
using MpsReaderFreeFile = ::testing::TestWithParam<PublicFile>;

// Format 1 is the fixed layout under the plain rules; the free suite below uses 0.
TEST_P(MpsReaderFixedFile, GivesThePublishedCounts) {
  expect_counts(GetParam(), 1);
}

// Format 3 is the fixed layout with the extended rules. All counts are checked again, not just the
// integer ones.
TEST_P(MpsReaderFixedFile, ExtendedRulesGiveTheSameIntegerCounts) {
  expect_counts(GetParam(), 3);
}

TEST_P(MpsReaderFreeFile, GivesThePublishedCounts) {
  expect_counts(GetParam(), 0);
}

// The flag looks crossed but is right: it names the files to leave out, so the fixed suite passes
// free_only and the free suite passes fixed_only.
INSTANTIATE_TEST_SUITE_P(Public, MpsReaderFixedFile,
                         ::testing::ValuesIn(files_for(&PublicFile::free_only)), file_name);
INSTANTIATE_TEST_SUITE_P(Public, MpsReaderFreeFile,
                         ::testing::ValuesIn(files_for(&PublicFile::fixed_only)), file_name);

// Trailing blanks of fixed-format names are part of the names; the free reader has none.
std::string trimmed(const char *name) {
  // For "X48     " the last character that is not blank is at 2, so three characters stay. For an
  // empty or all-blank name the search gives npos, and npos + 1 wraps to 0, which yields an empty
  // string.
  std::string s(name);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

using MpsReaderBothFormatsFile = ::testing::TestWithParam<PublicFile>;

TEST_P(MpsReaderBothFormatsFile, FixedAndFreeReadsDescribeTheSameModel) {
  const PublicFile &f = GetParam();
  TempFolder dir;
  std::string path = dir.write("model.mps", mpstest::fixture_text(f.path));
  ReadModel fixed(path, 1);
  ReadModel free(path, 0);
  ASSERT_EQ(fixed.rc, 0) << f.path;
  ASSERT_EQ(free.rc, 0) << f.path;
  const MpsModel &a = fixed.model;
  const MpsModel &b = free.model;
  // The loops below index both models with the sizes of the first, so a difference in size has to
  // end the test here.
  ASSERT_EQ(a.num_cols, b.num_cols);
  ASSERT_EQ(a.num_rows, b.num_rows);
  EXPECT_EQ(trimmed(a.title), trimmed(b.title)) << f.path;
  EXPECT_EQ(a.objective_constant, b.objective_constant) << f.path;
  for (int i = 0; i < a.num_rows; ++i) {
    // Only the fixed name is trimmed. The free name is compared as it stands, so a trailing blank
    // left by the free reader fails the test.
    EXPECT_EQ(trimmed(a.row_names[i]), b.row_names[i]) << f.path;
    EXPECT_EQ(a.row_types[i], b.row_types[i]) << f.path;
    // Numbers are compared exactly, without a tolerance: both readers start from the same digits
    // and must arrive at the same double.
    EXPECT_EQ(a.rhs[i], b.rhs[i]) << f.path;
    EXPECT_EQ(a.ranges[i], b.ranges[i]) << f.path;
  }
  for (int j = 0; j < a.num_cols; ++j) {
    EXPECT_EQ(trimmed(a.col_names[j]), b.col_names[j]) << f.path;
    EXPECT_EQ(a.costs[j], b.costs[j]) << f.path;
    EXPECT_EQ(a.lower[j], b.lower[j]) << f.path;
    EXPECT_EQ(a.upper[j], b.upper[j]) << f.path;
    EXPECT_EQ(a.col_types[j], b.col_types[j]) << f.path;
    EXPECT_EQ(a.col_begins[j], b.col_begins[j]) << f.path;
    EXPECT_EQ(a.col_lengths[j], b.col_lengths[j]) << f.path;
  }
  // col_begins has one position more than there are columns, and the last one is the end of the
  // entry arrays. The loop therefore walks the whole matrix in storage order, and both readers
  // must also keep the entries in the same order.
  for (int k = 0; k < a.col_begins[a.num_cols]; ++k) {
    EXPECT_EQ(a.row_indices[k], b.row_indices[k]) << f.path;
    EXPECT_EQ(a.values[k], b.values[k]) << f.path;
  }
}

// The files both readers take.
std::vector<PublicFile> files_for_both() {
  std::vector<PublicFile> files;
  for (const PublicFile &f : kPublicFiles)
    if (!f.fixed_only && !f.free_only) files.push_back(f);
  return files;
}

INSTANTIATE_TEST_SUITE_P(Public, MpsReaderBothFormatsFile, ::testing::ValuesIn(files_for_both()),
                         file_name);

std::string without_carriage_returns(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

TEST(MpsReaderPublicFiles, WindowsLineEndsReadLikeUnixLineEnds) {
  // The netlib files come with CRLF line ends.
  for (const char *file : {"netlib/afiro.mps.gz", "netlib/boeing2.mps.gz"}) {
    std::string crlf = mpstest::fixture_text(file);
    // Guards the test itself: if a fixture held only LF line ends, both files below would be
    // identical and the comparison would prove nothing.
    ASSERT_NE(crlf.find("\r\n"), std::string::npos);
    TempFolder dir;
    // Both layouts are tried because they cut lines differently: by columns in the fixed one, by
    // blanks in the free one. A carriage return left on a line could end up in its last name or
    // number.
    for (int format : {0, 1}) {
      ReadModel a(dir.write("crlf.mps", crlf), format);
      ReadModel b(dir.write("lf.mps", without_carriage_returns(crlf)), format);
      ASSERT_EQ(a.rc, 0);
      ASSERT_EQ(b.rc, 0);
      // Names are compared untrimmed here, unlike in the test of both formats, because the same
      // reader made both and even the padding must agree.
      EXPECT_STREQ(a.model.title, b.model.title);
      ASSERT_EQ(a.model.num_cols, b.model.num_cols);
      ASSERT_EQ(a.model.num_nonzeros, b.model.num_nonzeros);
      for (int j = 0; j < a.model.num_cols; ++j) {
        EXPECT_STREQ(a.model.col_names[j], b.model.col_names[j]);
        EXPECT_EQ(a.model.upper[j], b.model.upper[j]);
      }
      for (int i = 0; i < a.model.num_rows; ++i) {
        EXPECT_STREQ(a.model.row_names[i], b.model.row_names[i]);
        EXPECT_EQ(a.model.rhs[i], b.model.rhs[i]);
        EXPECT_EQ(a.model.ranges[i], b.model.ranges[i]);
      }
      for (int k = 0; k < a.model.num_nonzeros; ++k)
        EXPECT_EQ(a.model.values[k], b.model.values[k]);
    }
  }
}

// Names are looked up with their padding to eight characters, since the fixed reader keeps
// trailing blanks as part of a name.
TEST(MpsReaderPublicFiles, AfiroHoldsItsKnownData) {
  TempFolder dir;
  ReadModel r(dir.write("afiro.mps", mpstest::fixture_text("netlib/afiro.mps.gz")), 1);
  ASSERT_EQ(r.rc, 0);
  const MpsModel &m = r.model;
  EXPECT_STREQ(m.title, "AFIRO   ");
  EXPECT_STREQ(m.objective_name, "COST    ");
  EXPECT_STREQ(m.rhs_name, "B       ");
  EXPECT_EQ(m.sense, 1);
  EXPECT_EQ(m.objective_constant, 0.0);
  int x01 = r.col("X01     ");
  int x48 = r.row("X48     ");
  // A negative index means the name was not found, so it is ruled out before the index is used for
  // a coefficient.
  ASSERT_GE(x01, 0);
  ASSERT_GE(x48, 0);
  EXPECT_EQ(r.coef(x48, x01), 0.301);
  EXPECT_EQ(r.coef(r.row("R09     "), x01), -1.0);
  EXPECT_EQ(m.costs[r.col("X02     ")], -0.4);
  EXPECT_EQ(m.row_types[r.row("R09     ")], 'E');
  EXPECT_EQ(m.row_types[r.row("X05     ")], 'L');
  EXPECT_EQ(m.rhs[r.row("X50     ")], 310.0);
  EXPECT_EQ(m.rhs[r.row("X51     ")], 300.0);
  // Every column must show the default bounds, 0 and the library's infinity 1e30, and the
  // continuous type.
  for (int j = 0; j < m.num_cols; ++j) {
    EXPECT_EQ(m.lower[j], 0.0);
    EXPECT_EQ(m.upper[j], 1e30);
    EXPECT_EQ(m.col_types[j], 'C');
  }
}

TEST(MpsReaderPublicFiles, RangesOfBoeing2AreCountedPerRow) {
  TempFolder dir;
  ReadModel r(dir.write("boeing2.mps", mpstest::fixture_text("netlib/boeing2.mps.gz")), 1);
  ASSERT_EQ(r.rc, 0);
  int ranged = 0;
  // Each row adds at most 1 however many range entries it has. Ten lines, nine with two entries,
  // give 9 * 2 + 1 = 19, so the total is reached only if no two entries fall on the same row.
  for (int i = 0; i < r.model.num_rows; ++i) ranged += r.model.range_counts[i] > 0;
  EXPECT_EQ(ranged, 19);  // ten lines, nine of them with two entries
}

}  // namespace
