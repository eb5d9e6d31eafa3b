// The spreadsheet link on workbooks made by an independent writer (the fixture script, with
// openpyxl or by hand), and written workbooks read back by that writer: a write changes the
// cells written and nothing else.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ext/sheetlink/sheetlink.h"
#include "tests/support/temp_folder.h"

namespace {

// Drives the link's calls on workbook files that a script makes, and has the same script dump the
// saved files, so a mistake shared by the link's reading and writing still shows. SheetLinkTest
// gives each of its tests a new workbook, already open in link_, and wraps the two read calls in
// read and members. Write tests compare dumps of the file from before and after. A link goes from
// XLXINIT through XLXOPENFILE to XLXEXIT. Return values differ by call: XLXINIT, XLXOPENFILE and
// XLXRANGEREAD give nonzero for success, XLXGETRANGEINFO gives 0 for a range it found, and the
// writes give XLX_OK or a reason.
const std::string kFixtureScript = std::string(ZK_TEST_SOURCE_DIR) + "/workbook_fixture.py";

// Runs the fixture script; returns its output, or "FAILED" when it fails.
std::string runFixture(const std::string &command, const std::string &path) {
  // The quotes keep a path with blanks in one piece. Error output joins normal output, so a
  // failing script's message ends up in the test's report, and a "make" that prints anything does
  // not count as clean.
  std::string line =
      std::string(ZK_TEST_PYTHON) + " " + kFixtureScript + " " + command + " '" + path + "' 2>&1";
  FILE *pipe = popen(line.c_str(), "r");
  if (!pipe) return "FAILED";
  std::string out;
  char buffer[4096];
  // Reads to the end before pclose, so the script cannot block on a full pipe. The buffer goes in
  // by length, as fread adds no closing zero.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return pclose(pipe) == 0 ? out : "FAILED: " + out;
}

// The dump of a workbook: the first field of each line -> the rest.
std::map<std::string, std::string> dumpWorkbook(const std::string &path) {
  std::map<std::string, std::string> lines;
  std::string out = runFixture("dump", path);
  EXPECT_EQ(out.find("FAILED"), std::string::npos) << out;
  // Takes complete lines: text after the last line feed would be left out.
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = out.substr(start, end - start);
    size_t tab = line.find('\t');
    // Appends instead of assigning, so a cell listed twice shows both values and differs from the
    // expected entry; this is why the expected strings end in ";". The cut is at the first tab, so
    // the tab between style and value stays in the entry. Without a tab, npos + 1 wraps to 0 and
    // the whole line is both key and value.
    lines[line.substr(0, tab)] += line.substr(tab + 1) + ";";
  }
  return lines;
}

// gtest builds a new object for each test, so no test sees another's writes. If SetUp fails, the
// test body is skipped but TearDown still runs; it then may meet an empty slot, which XLXEXIT
// accepts.
class SheetLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book_ = folder_.file("book.xlsx");
    ASSERT_EQ(runFixture("make", book_), "");
    ASSERT_NE(XLXINIT(&link_), 0);
    ASSERT_NE(XLXOPENFILE(&link_, book_.c_str()), 0);
  }
  void TearDown() override {
    XLXEXIT(&link_);
    // XLXEXIT takes the slot's address and clears it, so the old handle cannot be used again by
    // mistake.
    EXPECT_EQ(link_, nullptr);
  }

  // Meant for ranges of at most 16 cells: the flag for further cells is not looked at, and the
  // result is cut to the number read.
  std::vector<double> read(const std::string &range) {
    std::vector<double> values(16);
    int capacity = 16, num_read = 0, cells = 0, more = 0;
    EXPECT_NE(
        XLXRANGEREAD(&link_, range.c_str(), values.data(), &capacity, &num_read, &cells, &more), 0)
        << range;
    values.resize(num_read);
    return values;
  }

  std::vector<std::string> members(const std::string &range, int *status) {
    char names[8 * 64];
    int capacity = 8, width = 64, num_read = 0;
    XLXGETSETMEMBERS(&link_, range.c_str(), names, &capacity, &width, &num_read, status);
    std::vector<std::string> out;
    // The status has to be tested first, because a refused call can report more names than fit:
    // with room for one, "Members" sets num_read to 4. strnlen bounds a name that fills its 64
    // bytes and leaves no room for a zero.
    for (int i = 0; *status == 0 && i < num_read; ++i)
      out.emplace_back(names + i * 64, strnlen(names + i * 64, 64));
    return out;
  }

  zktest::TempFolder folder_;
  std::string book_;
  // The slot that holds the handle. The calls take its address, which lets XLXINIT fill it and
  // XLXEXIT empty it.
  void *link_ = nullptr;
};

TEST_F(SheetLinkTest, FindsRangesByNameOrReference) {
  struct Case {
    // Names match in any case and with trailing blanks, and a bare "C3" resolves to the sheet
    // "Data". Code 1 covers an unknown name, "Broken" and a missing sheet; code 2 means the name
    // exists but gives no single range, as for "Split" and "Rate".
    const char *range;
    int code;
    const char *sheet = "";
    int row = 0, column = 0, num_rows = 0, num_columns = 0;
  } cases[] = {
      {"Costs", 0, "Data", 2, 2, 3, 1},
      {"cOSTS", 0, "Data", 2, 2, 3, 1},
      {"Members      ", 0, "Data", 2, 1, 4, 1},
      {"Local", 0, "Out Sheet", 1, 4, 2, 1},
      {"'Out Sheet'!$B$3:$C$4", 0, "Out Sheet", 3, 2, 2, 2},
      {"C3", 0, "Data", 3, 3, 1, 1},
      {"Nowhere", 1},
      {"Broken", 1},
      {"'No Sheet'!A1", 1},
      {"Split", 2},
      {"Rate", 2},
  };
  for (const Case &c : cases) {
    char sheet[XLX_TEXT_CAPACITY] = "";
    int row = 0, column = 0, num_rows = 0, num_columns = 0;
    ASSERT_EQ(XLXGETRANGEINFO(&link_, c.range, sheet, &row, &column, &num_rows, &num_columns),
              c.code)
        << c.range;
    // The position is compared just for ranges that were found.
    if (c.code != 0) continue;
    EXPECT_STREQ(sheet, c.sheet) << c.range;
    EXPECT_EQ(std::vector<int>({row, column, num_rows, num_columns}),
              std::vector<int>({c.row, c.column, c.num_rows, c.num_columns}))
        << c.range;
    int count = 0;
    EXPECT_NE(XLXGETCELLCOUNT(&link_, c.range, &count), 0);
    EXPECT_EQ(count, c.num_rows * c.num_columns) << c.range;
  }
  // Starts at 7 to prove that the call itself sets 0. It returns nonzero even for an unknown name,
  // so the count is what tells the caller.
  int count = 7;
  EXPECT_NE(XLXGETCELLCOUNT(&link_, "Nowhere", &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(SheetLinkTest, ReadsNumbersRowByRow) {
  EXPECT_EQ(read("Grid"), std::vector<double>({1.5, 1, -2.25, 0}));
  // An empty cell reads as 0; the tiny number keeps every bit.
  EXPECT_EQ(read("Flags"), std::vector<double>({1, 0, 0}));
  EXPECT_EQ(read("Costs"), std::vector<double>({1.5, -2.25, 1e-300}));

  double values[2];
  // Room for two of the three cells is no error: the call succeeds with 2 read, 3 in the range and
  // the flag for more set. XLXGETSETMEMBERS refuses in the same position.
  int capacity = 2, num_read = 0, cells = 0, more = 0;
  ASSERT_NE(XLXRANGEREAD(&link_, "Costs", values, &capacity, &num_read, &cells, &more), 0);
  EXPECT_EQ(std::vector<int>({num_read, cells, more}), std::vector<int>({2, 3, 1}));

  // One cell that is not a number refuses the whole range; text is not read as 0 the way an empty
  // cell is.
  for (const char *refused : {"Members", "Errors", "Split", "Nowhere"})
    EXPECT_EQ(XLXRANGEREAD(&link_, refused, values, &capacity, &num_read, &cells, &more), 0)
        << refused;
}

TEST_F(SheetLinkTest, ReadsCellsAsNames) {
  int status = -1;
  // Text comes back unescaped and in UTF-8, where the accented letter takes two bytes. A number
  // cell becomes its text and an empty cell an empty name.
  EXPECT_EQ(members("Members", &status),
            std::vector<std::string>({"North", "O'Brien & <Co> \xc3\xa9", "7", ""}));
  EXPECT_EQ(members("Costs", &status), std::vector<std::string>({"1.5", "-2.25", "1e-300"}));

  char names[64];
  // Room for one name where the range has four: status 2, and num_read tells the caller how many
  // places are needed.
  int capacity = 1, width = 64, num_read = 0;
  XLXGETSETMEMBERS(&link_, "Members", names, &capacity, &width, &num_read, &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(num_read, 4);

  // A 70-character text would be cut to the name width: refused instead.
  for (auto [range, code] : std::vector<std::pair<const char *, int>>{
           {"LongText", 3}, {"Errors", 3}, {"Split", 6}, {"Nowhere", 1}}) {
    members(range, &status);
    // These codes belong to this call: "Split" is 6 here but 2 from XLXGETRANGEINFO.
    EXPECT_EQ(status, code) << range;
  }
}

TEST_F(SheetLinkTest, BuildsAddressesWithinTheSheetLimits) {
  struct Case {
    const char *sheet;
    int row, column, num_rows, num_columns;
    const char *address;  // nullptr: refused
  } cases[] = {
      {"Data", 2, 3, 2, 2, "'Data'!$C$2:$D$3"},
      {"It's", 1, 1, 1, 1, "'It''s'!$A$1"},
      {"Data", 1048576, 16384, 1, 1, "'Data'!$XFD$1048576"},
      {"Data", 1048576, 1, 2, 1, nullptr},
      {"Data", 1, 16384, 1, 2, nullptr},
      {"Data", 1, 1, 0, 1, nullptr},
      {"Data", 0, 1, 1, 1, nullptr},
      {"", 1, 1, 1, 1, nullptr},
  };
  for (const Case &c : cases) {
    char address[XLX_TEXT_CAPACITY] = "";
    int built =
        XLXBUILDRANGE(&link_, c.sheet, &c.row, &c.column, &c.num_rows, &c.num_columns, address);
    EXPECT_EQ(built, c.address ? 1 : 0) << c.sheet << " " << c.row << " " << c.column;
    if (c.address) {
      EXPECT_STREQ(address, c.address);
    }
  }
  char address[XLX_TEXT_CAPACITY];
  int row = 2, column = 2, num_rows = 2, num_columns = 2;
  ASSERT_EQ(XLXBUILDRANGE(&link_, "Data", &row, &column, &num_rows, &num_columns, address), 1);
  // A built address goes straight back in as a range. B2:C3 reads 1.5 and 1 from row 2, then -2.25
  // and 0 from row 3.
  EXPECT_EQ(read(address), std::vector<double>({1.5, 1, -2.25, 0}));
  // A sheet name this long is refused, not cut short.
  std::string sheet(600, 'S');
  EXPECT_EQ(XLXBUILDRANGE(&link_, sheet.c_str(), &row, &column, &num_rows, &num_columns, address),
            0);
}

TEST_F(SheetLinkTest, WritesOnlyTheCellsWritten) {
  std::map<std::string, std::string> before = dumpWorkbook(book_);
  double numbers[] = {0.1, 1e300, -7};
  // Three values for four cells: with fill_out set the fourth is blanked, and cells reports the
  // size of the range, not the number of values.
  int count = 3, fill_out = 1, cells = 0;
  ASSERT_EQ(XLXPUTNUMERICVALUES(&link_, "Output", numbers, &count, &fill_out, &cells), XLX_OK);
  EXPECT_EQ(cells, 4);

  // Names lie in slots of 64 bytes, so the second starts at byte 64. The initialiser also zeroes
  // the rest of the array.
  char names[2 * 64] = "East";
  std::snprintf(names + 64, 64, "%s", "Quote ' & <tag>");
  int result = -1, two = 2, width = 64, no_fill = 0;
  ASSERT_EQ(XLXPUTSETMEMBERS(&link_, "Local", names, &two, &width, &cells, &no_fill, &result),
            XLX_OK);
  EXPECT_EQ(result, XLX_OK);

  double number = 42;
  // Untyped pointers, read according to the entry of kinds at the same place: a C string for
  // XLX_ITEM_TEXT, a double for XLX_ITEM_NUMBER. The two arrays have to stay in step.
  const void *items[] = {"first", &number};
  int kinds[] = {XLX_ITEM_TEXT, XLX_ITEM_NUMBER}, written = 0;
  ASSERT_EQ(XLXMIXEDRANGEWRITE(&link_, "'Out Sheet'!$C$2:$C$3", &two, kinds, items, &no_fill,
                               &cells, &written),
            XLX_OK);
  EXPECT_EQ(written, 2);

  // Starts from the full dump and replaces just the cells written, so a lost, added or altered
  // entry elsewhere in the dump fails the comparison. In a value, "n:" marks a number, "s:" text
  // and "-" an empty cell.
  std::map<std::string, std::string> expected = before;
  const char *kYellow = "False|FFFFFF00|0.00\t";
  expected["Out Sheet!B2"] = std::string(kYellow) + "n:0.1;";
  expected["Out Sheet!B3"] = std::string(kYellow) + "n:1e+300;";
  expected["Out Sheet!B4"] = std::string(kYellow) + "n:-7.0;";
  expected["Out Sheet!B5"] = std::string(kYellow) + "-;";  // filled out: blank, style kept
  expected["Out Sheet!D1"] = "False|00000000|General\ts:East;";
  expected["Out Sheet!D2"] = "False|00000000|General\ts:Quote ' & <tag>;";
  expected["Out Sheet!C2"] = "False|00000000|General\ts:first;";  // the formula is gone
  expected["Out Sheet!C3"] = "False|00000000|General\tn:42.0;";
  EXPECT_EQ(dumpWorkbook(book_), expected);

  // The link reads back what it wrote, also after the workbook is opened again from the file.
  XLXEXIT(&link_);
  ASSERT_NE(XLXINIT(&link_), 0);
  ASSERT_NE(XLXOPENFILE(&link_, book_.c_str()), 0);
  int status = -1;
  EXPECT_EQ(read("'Out Sheet'!B2:B4"), std::vector<double>({0.1, 1e300, -7}));
  EXPECT_EQ(members("Local", &status), std::vector<std::string>({"East", "Quote ' & <tag>"}));
}

TEST_F(SheetLinkTest, ReportsWhyAWriteWasRefused) {
  double numbers[5] = {1, 2, 3, 4, 5};
  int five = 5, fill_out = 0, cells = -1;
  struct Case {
    const char *range;
    int code;
  } cases[] = {{"Nowhere", XLX_RANGE_NOT_FOUND},
               {"Broken", XLX_RANGE_NOT_FOUND},
               {"Split", XLX_RANGE_NOT_CONTIGUOUS},
               {"Rate", XLX_GENERAL_FAILURE}};
  std::map<std::string, std::string> before = dumpWorkbook(book_);
  for (const Case &c : cases)
    EXPECT_EQ(XLXPUTNUMERICVALUES(&link_, c.range, numbers, &five, &fill_out, &cells), c.code)
        << c.range;
  // Infinity cannot be stored as a cell's number, so the write is refused although the range
  // itself is good.
  double infinite[] = {HUGE_VAL};
  int one = 1;
  EXPECT_EQ(XLXPUTNUMERICVALUES(&link_, "Output", infinite, &one, &fill_out, &cells),
            XLX_GENERAL_FAILURE);
  EXPECT_EQ(dumpWorkbook(book_), before);

  // A range smaller than the values takes the first ones; the caller sees the cell count.
  ASSERT_EQ(XLXPUTNUMERICVALUES(&link_, "Output", numbers, &five, &fill_out, &cells), XLX_OK);
  EXPECT_EQ(cells, 4);
  EXPECT_EQ(read("Output"), std::vector<double>({1, 2, 3, 4}));

  // A second link beside the open one: it has no workbook of its own, and the fixture's does not
  // stand in for it.
  void *closed = nullptr;
  ASSERT_NE(XLXINIT(&closed), 0);
  EXPECT_EQ(XLXPUTNUMERICVALUES(&closed, "Output", numbers, &five, &fill_out, &cells),
            XLX_WORKBOOK_NOT_READY);
  char name[XLX_TEXT_CAPACITY];
  EXPECT_EQ(XLXGETNAMEOFACTIVEWORKBOOK(&closed, name), 0);
  XLXEXIT(&closed);
}

// A save that cannot finish (here: the file size limit, as on a full disk) leaves the file and
// the workbook in memory as they were: no half-written range.
TEST_F(SheetLinkTest, FailedSaveChangesNothing) {
  std::map<std::string, std::string> before = dumpWorkbook(book_);
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  // Lowers the soft limit alone. The hard limit stays, which lets the process raise the soft one
  // again afterwards.
  small.rlim_cur = 512;
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
  // link can report.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  double numbers[] = {9, 9, 9, 9};
  int four = 4, fill_out = 0, cells = 0;
  // The code is kept and checked later, so that no failing check can leave the test with the limit
  // in place.
  int code = XLXPUTNUMERICVALUES(&link_, "Output", numbers, &four, &fill_out, &cells);
  // Has to come before the dump: the limit holds for the whole process and is inherited by the
  // script it starts.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(code, XLX_GENERAL_FAILURE);
  // This reads the workbook through the link and the dump reads the file, so both are shown to
  // lack the 9s.
  EXPECT_EQ(read("Output"), std::vector<double>({1, 2, 3, 4}));
  EXPECT_EQ(dumpWorkbook(book_), before);
  EXPECT_EQ(std::filesystem::directory_iterator(folder_.path())->path(), book_)
      << "the temporary file was left behind";
}

TEST_F(SheetLinkTest, KeepsOneCopyOfAnOpenWorkbook) {
  // XLXINIT on a slot that already holds a link succeeds and keeps that link.
  void *same = link_;
  EXPECT_NE(XLXINIT(&link_), 0);
  EXPECT_EQ(link_, same);
  double numbers[] = {5};
  int one = 1, fill_out = 0, cells = 0;
  ASSERT_EQ(XLXPUTNUMERICVALUES(&link_, "Output", numbers, &one, &fill_out, &cells), XLX_OK);
  // The same file under another path. The value just written is still read, and the active name
  // becomes the spelling passed last.
  std::string other_spelling = folder_.path() + "/./book.xlsx";
  ASSERT_NE(XLXOPENFILE(&link_, other_spelling.c_str()), 0);
  EXPECT_EQ(read("Output")[0], 5);
  char name[XLX_TEXT_CAPACITY];
  ASSERT_NE(XLXGETNAMEOFACTIVEWORKBOOK(&link_, name), 0);
  EXPECT_EQ(name, other_spelling);

  std::string legacy = folder_.write("book.xls", "not a zip package");
  // A file that is no package, a file that does not exist and a name of blanks.
  for (const std::string &bad : {legacy, folder_.file("missing.xlsx"), std::string("   ")})
    EXPECT_EQ(XLXOPENFILE(&link_, bad.c_str()), 0) << bad;
  // A failed open leaves the active workbook as it was.
  ASSERT_NE(XLXGETNAMEOFACTIVEWORKBOOK(&link_, name), 0);
  EXPECT_EQ(name, other_spelling);
}

TEST(SheetLinkHandle, RefusesEmptyAndStaleSlots) {
  void *empty = nullptr;
  XLXEXIT(&empty);
  XLXEXIT(nullptr);
  EXPECT_EQ(XLXOPENFILE(&empty, "book.xlsx"), 0);
  int not_a_link = 0;
  // A slot holding an address that XLXINIT did not give out. Calls refuse it, and XLXEXIT leaves
  // its value alone, whereas a live link's slot is set to null.
  void *stale = &not_a_link;
  char name[XLX_TEXT_CAPACITY];
  EXPECT_EQ(XLXGETNAMEOFACTIVEWORKBOOK(&stale, name), 0);
  XLXEXIT(&stale);
  EXPECT_EQ(stale, &not_a_link);
}

// Another writer's forms: shared strings (rich text runs, escapes), rows and cells without
// numbers, a calculation chain that a write must drop so the formulas are computed again.
TEST(SheetLinkOtherWriter, ReadsAndWritesAHandWrittenWorkbook) {
  zktest::TempFolder folder;
  std::string book = folder.file("plain.xlsx");
  ASSERT_EQ(runFixture("make-plain", book), "");
  void *link = nullptr;
  ASSERT_NE(XLXINIT(&link), 0);
  ASSERT_NE(XLXOPENFILE(&link, book.c_str()), 0);
  char names[3 * 64];
  int capacity = 3, width = 64, num_read = 0, status = -1;
  // Written "Words" further down: names match in any case here too.
  XLXGETSETMEMBERS(&link, "WORDS", names, &capacity, &width, &num_read, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::string(names + 64), "rich text");
  EXPECT_EQ(std::string(names + 128), "tab\tand _x0041_");

  double values[3];
  int cells = 0, more = 0;
  ASSERT_NE(XLXRANGEREAD(&link, "B1:B3", values, &capacity, &num_read, &cells, &more), 0);
  // B3 holds the formula =B1+B2, as the dump below shows; the read gives its value, 30.
  EXPECT_EQ(std::vector<double>(values, values + 3), std::vector<double>({10, 20, 30}));

  double two[] = {11, 21};
  int count = 2, fill_out = 0;
  ASSERT_EQ(XLXPUTNUMERICVALUES(&link, "B1:B2", two, &count, &fill_out, &cells), XLX_OK);
  // In workbook text _x0041_ is the escape for "A", so the literal characters have to be escaped
  // on writing, or they would read back as "A". The byte 1 in the second name is not allowed in
  // XML and needs such an escape as well.
  char text[2 * 64] = "_x0041_";
  std::snprintf(text + 64, 64, "%s", "a\x01z");
  ASSERT_EQ(XLXPUTSETMEMBERS(&link, "Words", text, &count, &width, &cells, &fill_out, &status),
            XLX_OK);
  // The first cell of a shared formula goes only with all the cells that share it.
  double one[] = {0};
  count = 1;
  // Writes to C1 and to C1:C2 both leave out a cell that shares the formula. C1:C3, written
  // further down, covers them all and succeeds.
  EXPECT_EQ(XLXPUTNUMERICVALUES(&link, "C1", one, &count, &fill_out, &cells), XLX_GENERAL_FAILURE);
  EXPECT_EQ(XLXPUTNUMERICVALUES(&link, "C1:C2", one, &count, &fill_out, &cells),
            XLX_GENERAL_FAILURE);
  XLXEXIT(&link);

  std::map<std::string, std::string> dump = dumpWorkbook(book);
  // Still a formula, so the two refused writes left the shared cells as they were.
  EXPECT_EQ(dump["It's!C2"], "False|00000000|General\ts:=B2*2;");
  EXPECT_EQ(dump["It's!B1"], "False|00000000|General\tn:11.0;");
  EXPECT_EQ(dump["It's!B3"], "False|00000000|General\ts:=B1+B2;");
  EXPECT_EQ(dump["It's!A3"], "False|00000000|General\ts:tab_x0009_and _x0041_;");

  ASSERT_NE(XLXINIT(&link), 0);
  ASSERT_NE(XLXOPENFILE(&link, book.c_str()), 0);
  XLXGETSETMEMBERS(&link, "Words", names, &capacity, &width, &num_read, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(std::string(names), "_x0041_");
  EXPECT_EQ(std::string(names + 64), "a\x01z");
  double column[] = {1, 2, 3};
  count = 3;
  ASSERT_EQ(XLXPUTNUMERICVALUES(&link, "C1:C3", column, &count, &fill_out, &cells), XLX_OK);
  XLXEXIT(&link);

  // Checked on the finished file, after the writes to B1:B2, "Words" and C1:C3 have gone through.
  std::string listing = runFixture("list", book);
  EXPECT_EQ(listing.find("calcChain"), std::string::npos) << listing;
}

}  // namespace
