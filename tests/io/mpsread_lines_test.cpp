// Lines and fields of MPS files: a file larger than the reader's block reads the same wherever
// the block boundaries fall, and the two field readers fill the slots each section expects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/mpsread_int.h"
#include "tests/support/mps_test_files.h"
#include "zunka.h"

namespace {

using mpstest::ReadModel;
using zktest::TempFolder;

// A model of about 640 KB: rows r0..r2999, columns c0..c19999 with two entries each.
std::string large_model(const std::string &line_end) {
  // The two row numbers of a column never coincide: they would need 6j + 1 to be a multiple of
  // 3000, and 6j + 1 is odd. So no column holds a duplicate entry. For example, c0 gets 1.25 in r0
  // and -0e-1 in r1, and c1 gets 2.25 in r1 and -1e-1 in r8.
  std::string text = "NAME large" + line_end + "ROWS" + line_end + " N obj" + line_end;
  for (int i = 0; i < 3000; ++i) text += " L r" + std::to_string(i) + line_end;
  text += "COLUMNS" + line_end;
  for (int j = 0; j < 20000; ++j) {
    text += " c" + std::to_string(j) + " r" + std::to_string(j % 3000) + " " +
            std::to_string(j % 97 + 1) + ".25 r" + std::to_string((7 * j + 1) % 3000) + " -" +
            std::to_string(j % 13) + "e-1" + line_end;
  }
  text += "RHS" + line_end + " rhs r5 10" + line_end + "ENDATA" + line_end;
  return text;
}

// The counts come first because they bound the loops. Values are compared exactly, as both files
// spell the same numbers. A failed ASSERT leaves only this helper, so the caller goes on.
void expect_same_model(const MpsModel &a, const MpsModel &b, const std::string &what) {
  ASSERT_EQ(a.num_rows, b.num_rows) << what;
  ASSERT_EQ(a.num_cols, b.num_cols) << what;
  ASSERT_EQ(a.num_nonzeros, b.num_nonzeros) << what;
  for (int j = 0; j < a.num_cols; ++j) {
    ASSERT_STREQ(a.col_names[j], b.col_names[j]) << what;
    ASSERT_EQ(a.col_begins[j], b.col_begins[j]) << what;
  }
  for (int k = 0; k < a.num_nonzeros; ++k) {
    ASSERT_EQ(a.row_indices[k], b.row_indices[k]) << what;
    ASSERT_EQ(a.values[k], b.values[k]) << what;
  }
  EXPECT_EQ(a.rhs[5], b.rhs[5]) << what;
}

TEST(MpsReaderBlocks, LinesCutByTheBlockEndReadLikeAnyOther) {
  TempFolder dir;
  std::string text = large_model("\n");
  // More than two blocks of text put at least two block ends inside the file.
  ASSERT_GT(text.size(), 2u * kMpsBlockBytes);
  ReadModel base(dir.write("base.mps", text), 0);
  ASSERT_EQ(base.rc, 0);
  ASSERT_EQ(base.model.num_cols, 20000);
  ASSERT_EQ(base.model.num_nonzeros, 40000);
  // Entry 1 is c0's second, written -0e-1. The comparison accepts either zero; what it pins is
  // that an explicit zero keeps its place, with c1's 2.25 following at index 2.
  EXPECT_EQ(base.model.values[1], -0.0);
  EXPECT_EQ(base.model.values[2], 2.25);
  // A comment of growing length moves every later line across the block boundaries.
  for (int shift = 1; shift <= 40; shift += 3) {
    // The added line takes shift + 2 bytes, so 3 to 42 in steps of 3. The longest column line has
    // 33 bytes with its newline, so the cuts travel over more than a whole line.
    std::string shifted = "*" + std::string(static_cast<size_t>(shift), '-') + "\n" + text;
    ReadModel r(dir.write("shifted.mps", shifted), 0);
    ASSERT_EQ(r.rc, 0) << shift;
    expect_same_model(base.model, r.model, "shift " + std::to_string(shift));
  }
  // A carriage return kept at the end of a ROWS line would become part of the row's name, which
  // would then not match the same name in COLUMNS.
  ReadModel crlf(dir.write("crlf.mps", large_model("\r\n")), 0);
  ASSERT_EQ(crlf.rc, 0);
  expect_same_model(base.model, crlf.model, "crlf");
}

TEST(MpsReaderBlocks, AnErrorFarIntoALargeFileGivesItsLine) {
  TempFolder dir;
  std::string text = large_model("\n");
  size_t at = text.find(" c15000 ");
  text.replace(at, 8, " c15000 rX ");  // an unknown row, 3000 + 4 + 15000 lines in
  ReadModel r(dir.write("bad.mps", text), 0);
  EXPECT_EQ(r.rc, ZKERR_MPS_FILE_ERROR);
  // Lines count from one: three lines up to the objective, 3000 rows and the COLUMNS line make
  // 3004, and c15000 is the 15001st column line.
  EXPECT_EQ(r.model.error_line, 18005);
  EXPECT_EQ(std::string(r.model.error_text).rfind(" c15000 rX ", 0), 0u);
}

// Sets only the text and its length without the terminator, leaving the fields to the reader under
// test. The text must fit line.text with its terminator.
MpsLine line_of(const char *text) {
  MpsLine line;
  std::strcpy(line.text, text);
  line.length = static_cast<int>(std::strlen(text));
  return line;
}

// A null slot becomes "-", so one vector comparison checks both which slots are filled and what
// they hold. No test text uses a lone dash as a token.
std::vector<std::string> slots(const MpsLine &line) {
  std::vector<std::string> out;
  for (char *f : line.fields) out.push_back(f ? f : "-");
  return out;
}

TEST(MpsReaderFields, FixedColumnsFillTheSixSlots) {
  // Fixed fields keep their full width: names hold inner and trailing blanks, and the number keeps
  // its leading ones. The text ends at Y, the first column of its field, yet that slot still comes
  // out padded to eight characters.
  MpsLine line = line_of(" UP BND1      X 1                1.5   Y");
  ASSERT_EQ(mpsread_fixed_fields(&line), 0);
  EXPECT_FALSE(line.is_header);
  EXPECT_EQ(line.num_fields, 5);
  EXPECT_EQ(slots(line), (std::vector<std::string>{"UP", "BND1    ", "X 1     ", "         1.5",
                                                   "Y       ", "-"}));
  // In a header, slot 0 is not cut after the keyword but runs on to the end of the title field,
  // which drops "and more". Section lookup copes with this because it compares only the first
  // characters.
  MpsLine header = line_of("NAME          MODEL 7 and more");
  ASSERT_EQ(mpsread_fixed_fields(&header), 0);
  EXPECT_TRUE(header.is_header);
  EXPECT_EQ(header.num_fields, 2);
  EXPECT_STREQ(header.fields[0], "NAME          MODEL 7 ");
  EXPECT_STREQ(header.fields[2], "MODEL 7 ");
}

// Each fixed field is present when any of its own columns holds a character, its last one
// included, and blank when only the columns after it do (the blank test reads beyond a field).
TEST(MpsReaderFields, AFixedFieldIsBlankByItsOwnColumnsOnly) {
  struct Field {
    int begin, width;
  };
  const Field fields[kMpsFieldSlots] = {{1, 2}, {4, 8}, {14, 8}, {24, 12}, {39, 8}, {49, 12}};
  for (int k = 0; k < kMpsFieldSlots; ++k) {
    const Field f = fields[k];
    std::string last(kMpsFixedColumns, ' ');
    // With only the last column set, finding the 7 at width - 1 also proves that the slot starts
    // at the field's first column and not at its first nonblank. Column 0 stays blank, so the line
    // is no header.
    last[f.begin + f.width - 1] = '7';
    MpsLine own = line_of(last.c_str());
    ASSERT_EQ(mpsread_fixed_fields(&own), 0);
    EXPECT_EQ(own.num_fields, 1) << k;
    ASSERT_NE(own.fields[k], nullptr) << k;
    EXPECT_EQ(own.fields[k][f.width - 1], '7') << k;

    std::string after(kMpsFixedColumns, ' ');
    // The marks may fall into the following fields; for the first field they cover columns 3 to
    // 16. Hence only slot k is checked, not the number of fields.
    for (int c = f.begin + f.width; c < f.begin + 16; ++c) after[c] = 'x';
    MpsLine beyond = line_of(after.c_str());
    ASSERT_EQ(mpsread_fixed_fields(&beyond), 0);
    EXPECT_EQ(beyond.fields[k], nullptr) << k;
    // A tab is no blank.
    std::string tab(kMpsFixedColumns, ' ');
    tab[f.begin] = '\t';
    MpsLine tabbed = line_of(tab.c_str());
    ASSERT_EQ(mpsread_fixed_fields(&tabbed), 0);
    EXPECT_NE(tabbed.fields[k], nullptr) << k;
  }
}

struct FreeCase {
  int state;
  const char *text;
  int rc;
  std::vector<std::string> slots;
};

TEST(MpsReaderFields, FreeTokensGoToTheSlotsOfTheirSection) {
  // The number of tokens decides whether a set name is present: in RHS two or four tokens have
  // none, three have one. In BOUNDS the type decides as well, since "UP x 4" is column and value
  // but "BV b x" is set and column. A marker leaves slot 3 empty and puts its kind in slot 4, and
  // a $ token ends the line.
  const FreeCase cases[] = {
      {kMpsBeforeName, "NAME title more", 0, {"NAME", "-", "title", "-", "-", "-"}},
      {kMpsBeforeName, " x", ZKERR_MPS_FILE_ERROR, {}},
      {kMpsAfterName, " x", ZKERR_MPS_FILE_ERROR, {}},
      {kMpsAfterName, "OBJSENSE MAX", 0, {"OBJSENSE", "MAX", "-", "-", "-", "-"}},
      {kMpsObjSense, " MAX", 0, {"-", "MAX", "-", "-", "-", "-"}},
      {kMpsRows, " L c1", 0, {"L", "c1", "-", "-", "-", "-"}},
      {kMpsColumns, " x c1 1 c2 2", 0, {"-", "x", "c1", "1", "c2", "2"}},
      {kMpsColumns, " x c1 1", 0, {"-", "x", "c1", "1", "-", "-"}},
      {kMpsColumns, " m 'MARKER' 'INTORG'", 0, {"-", "m", "'MARKER'", "-", "'INTORG'", "-"}},
      {kMpsColumns, " S1 s 'MARKER' 'SOSORG'", 0, {"S1", "s", "'MARKER'", "-", "'SOSORG'", "-"}},
      {kMpsColumns, " x c1 1 c2", ZKERR_MPS_FILE_ERROR, {}},
      {kMpsColumns, " x c1", ZKERR_MPS_FILE_ERROR, {}},
      {kMpsRhs, " c1 5", 0, {"-", "-", "c1", "5", "-", "-"}},
      {kMpsRhs, " rhs c1 5", 0, {"-", "rhs", "c1", "5", "-", "-"}},
      {kMpsRhs, " c1 5 c2 6", 0, {"-", "-", "c1", "5", "c2", "6"}},
      {kMpsRanges, " rng c1 5 c2 6", 0, {"-", "rng", "c1", "5", "c2", "6"}},
      {kMpsRanges, " rng", ZKERR_MPS_FILE_ERROR, {}},
      {kMpsBounds, " UP x 4", 0, {"UP", "-", "x", "4", "-", "-"}},
      {kMpsBounds, " FR x", 0, {"FR", "-", "x", "-", "-", "-"}},
      {kMpsBounds, " UP b x 4", 0, {"UP", "b", "x", "4", "-", "-"}},
      {kMpsBounds, " BV b x", 0, {"BV", "b", "x", "-", "-", "-"}},
      {kMpsQuadratic, " x y 2", 0, {"-", "x", "y", "2", "-", "-"}},
      {kMpsQuadratic, " x y 2 3", ZKERR_MPS_FILE_ERROR, {}},
      {kMpsCone, " x", 0, {"x", "-", "-", "-", "-", "-"}},
      {kMpsCone, " x y", ZKERR_MPS_FILE_ERROR, {}},
      {kMpsColumns, " x c1 1 $ c2 2", 0, {"-", "x", "c1", "1", "-", "-"}},
      {kMpsColumns, "\tx\tc1\t1", 0, {"-", "x", "c1", "1", "-", "-"}},
  };
  for (const FreeCase &c : cases) {
    MpsLine line = line_of(c.text);
    EXPECT_EQ(mpsread_free_fields(&line, c.state), c.rc) << c.text;
    if (c.rc == 0) {
      EXPECT_EQ(slots(line), c.slots) << c.text;
    }
  }
}

TEST(MpsReaderFields, SectionKeywordsCompareTheirFirstCharacters) {
  // A keyword matches on its own length, so extra characters after it do no harm, while a
  // shortened RANGE or lower case finds nothing.
  EXPECT_EQ(mpsread_section("RHS"), MpsSection::kRhs);
  EXPECT_EQ(mpsread_section("RHSX"), MpsSection::kRhs);
  EXPECT_EQ(mpsread_section("ROWS  "), MpsSection::kRows);
  EXPECT_EQ(mpsread_section("QUADOBJ"), MpsSection::kQuadratic);
  EXPECT_EQ(mpsread_section("rows"), MpsSection::kNone);
  EXPECT_EQ(mpsread_section("RANGE"), MpsSection::kNone);
  EXPECT_EQ(mpsread_section(nullptr), MpsSection::kNone);
}

TEST(MpsReaderFields, NameComparisons) {
  EXPECT_EQ(mpsread_compare_names("a", "a"), 0);
  EXPECT_EQ(mpsread_compare_names("a", "b"), -1);
  EXPECT_EQ(mpsread_compare_names("b", "a"), 1);
  EXPECT_EQ(mpsread_compare_names("\xe9", "a"), 1);  // unsigned characters
  // A null name gives -1, which here means "not equal" and not an order: the prefix comparison
  // below returns -1 with the null on the other side.
  EXPECT_EQ(mpsread_compare_names(nullptr, "a"), -1);
  EXPECT_EQ(mpsread_compare_prefix("abcx", "abcy", 3), 0);
  EXPECT_EQ(mpsread_compare_prefix("abcx", "abcy", 4), -1);
  EXPECT_EQ(mpsread_compare_prefix("a", nullptr, 1), -1);
}

}  // namespace
