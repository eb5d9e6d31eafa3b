// Spreadsheet export of the solved small model into real .xlsx workbooks, made and read back by
// openpyxl: values and member names in their ranges, the column form of derived sets, the
// summary report, and each failure with its status and message, the workbook untouched by a
// failure found before writing.
#include "engine/datalinks/sheet_export.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/datalinks/link_support.h"
#include "ext/sheetlink/sheetlink.h"
#include "tests/engine/datalinks/link_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kScript = std::string(ZK_TEST_SOURCE_DIR) + "/export_workbook.py";

struct Object {
  std::string name;
  int32_t kind;
};

class SheetExportTest : public LinkModel {
 protected:
  zktest::TempFolder folder_;
  std::string book_ = folder_.path() + "/out.xlsx";

  void SetUp() override {
    LinkModel::SetUp();
    bool ok = false;
    const std::string output = commandOutput(
        std::string(ZK_TEST_PYTHON) + " " + kScript + " make " + book_ +
            " 'XR=Out!$A$1:$A$3' 'YR=Out!$B$1:$B$2' 'ONE=Out!$C$1' 'TUPLES=Out!$D$1:$E$2'" +
            " 'IR=Out!$F$1:$F$2' 'JR=Out!$G$1:$G$2' 'FR=Out!$H$1:$H$2' 'SPLIT=Out!$J$1,Out!$K$1'",
        &ok);
    ASSERT_TRUE(ok) << output;
  }
  void TearDown() override { XLXEXIT(&e.tpo->XLSESSION); }

  // EXPORTX of the objects into the ranges of the workbook, messages on.
  int32_t exportx(const std::vector<Object> &objects, const std::vector<std::string> &ranges,
                  const std::string &file = "") {
    std::string names;
    std::vector<int32_t> name_ends;
    std::vector<int32_t> kinds;
    for (const Object &object : objects) {
      names += object.name;
      name_ends.push_back(static_cast<int32_t>(names.size()));
      kinds.push_back(object.kind);
    }
    std::string range_text;
    std::vector<int32_t> range_ends;
    for (const std::string &range : ranges) {
      range_text += range;
      range_ends.push_back(static_cast<int32_t>(range_text.size()));
    }
    const std::string workbook = file.empty() ? book_ : file;
    const auto count = static_cast<int32_t>(objects.size());
    return exportCall(workbook, count, names, name_ends, range_text, range_ends, kinds);
  }

  int32_t exportCall(const std::string &workbook, int32_t count, const std::string &names,
                     std::vector<int32_t> name_ends, const std::string &ranges,
                     std::vector<int32_t> range_ends, std::vector<int32_t> kinds,
                     const int32_t *index_values = nullptr) {
    name_ends.push_back(0);
    range_ends.push_back(0);
    kinds.push_back(0);
    const auto num_ranges = static_cast<int32_t>(range_ends.size() - 1);
    const int32_t messages = 1;
    int32_t status = -1;
    EXPORTX(e.work, e.tpo, workbook.c_str(), &count, names.c_str(), &num_ranges, ranges.c_str(),
            name_ends.data(), range_ends.data(), kinds.data(), &messages, index_values, &status);
    return status;
  }

  // The cells of each named range as openpyxl reads the saved file, and "Keep!A1".
  std::map<std::string, std::vector<std::string>> read(const std::vector<std::string> &names) {
    return readWorkbookRanges(book_, names);
  }
};

TEST_F(SheetExportTest, AttributesIntoRangesWithTheSummaryReport) {
  e.tpo->TERSEO = 0;
  const size_t first = host.screen.size();
  // X = (1, 0) into three cells: found, one size mismatch; Y = (2e-8, -3): the tiny value is 0.
  EXPECT_EQ(exportx({{"x", kLinkAttribute}, {"Y", kLinkAttribute}}, {"xr", "YR"}), 0);
  EXPECT_EQ(e.tpo->MSGLAST, -1);
  const std::vector<std::string> summary = {"    Export Summary Report",
                                            "    ---------------------",
                                            "    Transfer Method:       OLE BASED",
                                            "    Workbook:              " + book_,
                                            "    Ranges Specified:               2",
                                            "       XR",
                                            "       YR",
                                            "    Ranges Found:                   2",
                                            "    Range Size Mismatches:          1",
                                            "    Values Transferred:             4"};
  std::vector<std::string> shown = screenFrom(first);
  // The workbook's long path is cut at the line width.
  ASSERT_EQ(shown.size(), summary.size());
  EXPECT_EQ(summary[3].substr(0, shown[3].size()), shown[3]);
  shown[3] = summary[3];
  EXPECT_EQ(shown, summary);
  auto cells = read({"XR", "YR"});
  EXPECT_EQ(cells["XR"], (std::vector<std::string>{"1", "0", ""}));
  EXPECT_EQ(cells["YR"], (std::vector<std::string>{"0", "-3"}));
  EXPECT_EQ(cells["Keep!A1"], std::vector<std::string>{"keep me"});
}

TEST_F(SheetExportTest, SetsInOneRangeOrOneRangePerColumn) {
  e.tpo->TERSEO = 1;
  const size_t first = host.screen.size();
  // IJ = {(A, Q), (B, P)} in one range: tuple by tuple, a row per member.
  EXPECT_EQ(exportx({{"IJ", kLinkSet}}, {"TUPLES"}), 0);
  // Three ranges for IJ and FLOW: IJ takes one per parent set. FLOW = (1e-7 -> 0, 4).
  EXPECT_EQ(exportx({{"IJ", kLinkSet}, {"FLOW", kLinkAttribute}}, {"IR", "JR", "FR"}), 0);
  EXPECT_EQ(screenFrom(first), std::vector<std::string>{});  // no summary when terse
  auto cells = read({"TUPLES", "IR", "JR", "FR"});
  EXPECT_EQ(cells["TUPLES"], (std::vector<std::string>{"A", "Q", "B", "P"}));
  EXPECT_EQ(cells["IR"], (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(cells["JR"], (std::vector<std::string>{"Q", "P"}));
  EXPECT_EQ(cells["FR"], (std::vector<std::string>{"0", "4"}));
}

TEST_F(SheetExportTest, ScalarsSpecialValuesAndDuals) {
  e.tpo->TERSEO = 1;
  // Z0 = 5; the reduced costs of X are its dual values; the iteration count as a special value.
  EXPECT_EQ(exportx({{"Z0", kLinkScalar}, {"X", kLinkAttribute + 1}}, {"ONE", "YR"}), 0);
  EXPECT_EQ(read({"ONE", "YR"})["YR"], (std::vector<std::string>{"0.5", "0.5"}));
  e.tpo->ITERS = 17;
  EXPECT_EQ(exportCall(book_, -2, "", {}, "ONE", {3}, {}), 0);
  EXPECT_EQ(read({"ONE"})["ONE"], std::vector<std::string>{"17"});
  // The index variable of the second enclosing loop: its name is its number.
  const int32_t index_values[] = {7, 9};
  EXPECT_EQ(exportCall(book_, 1, "2", {1}, "ONE", {3}, {kLinkIndex}, index_values), 0);
  EXPECT_EQ(read({"ONE"})["ONE"], std::vector<std::string>{"9"});
}

TEST_F(SheetExportTest, FailuresWithTheirStatusAndMessage) {
  struct Case {
    const char *what;
    std::vector<Object> objects;
    std::vector<std::string> ranges;
    int32_t dual_computations;
    int32_t substituted_up_to;  // generated rows up to this number count as substituted
    int32_t status;
    int32_t message;
  } cases[] = {
      {"range smaller than the values", {{"X", kLinkAttribute}}, {"ONE"}, 2, 0, 17, 224},
      {"range not in the workbook", {{"X", kLinkAttribute}}, {"NOWHERE"}, 2, 0, 18, 13},
      {"range of two areas", {{"X", kLinkAttribute}}, {"SPLIT"}, 2, 0, 19, 27},
      {"two ranges for one object", {{"X", kLinkAttribute}}, {"XR", "YR"}, 2, 0, 11, 167},
      {"unknown object",
       {{"X", kLinkAttribute}, {"NOPE", kLinkAttribute}},
       {"XR", "YR"},
       2,
       0,
       2,
       102},
      {"set name that is no set", {{"X", kLinkSet}}, {"XR"}, 2, 0, 2, 102},
      {"dual values while off", {{"X", kLinkAttribute + 1}}, {"XR"}, 0, 0, 8, 140},
      {"ranges while off", {{"X", kLinkAttribute + 2}}, {"XR"}, 1, 0, 15, 184},
      {"ranges of substituted rows", {{"DEM", kLinkRow + 3}}, {"XR"}, 2, 1, 9, 141},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    e.tpo->DUALCO = c.dual_computations;
    e.tpo->RNGTHRESH = c.substituted_up_to;
    e.tpo->MSGLAST = -1;
    EXPECT_EQ(exportx(c.objects, c.ranges), c.status);
    EXPECT_EQ(e.tpo->MSGLAST, c.message);
  }
  // The range that was too small: both counts; found before any write: nothing written.
  e.tpo->DUALCO = 2;
  e.tpo->RNGTHRESH = 0;
  EXPECT_EQ(exportx({{"X", kLinkAttribute}}, {"ONE"}), 17);
  EXPECT_EQ(e.tpo->MSGINT[1], 1);
  EXPECT_EQ(e.tpo->MSGINT[2], 2);
  EXPECT_EQ(std::string(e.tpo->MSGTEXT2, 4), "ONE ");
  EXPECT_EQ(read({"XR"})["XR"], (std::vector<std::string>{"", "", ""}));
}

TEST_F(SheetExportTest, WorkbookThatDoesNotOpen) {
  const std::string missing = folder_.path() + "/missing.xlsx";
  EXPECT_EQ(exportx({{"X", kLinkAttribute}}, {"XR"}, missing), 1);
  EXPECT_EQ(e.tpo->MSGLAST, 48);
  EXPECT_EQ(std::string(e.tpo->MSGTEXT, missing.size() + 1), missing + " ");
}

TEST_F(SheetExportTest, RowAttributesGiveTheirSlacks) {
  e.tpo->TERSEO = 1;
  // DEM has rows 1 (slack 3) and 3 (slack -4).
  EXPECT_EQ(exportx({{"DEM", kLinkRow}}, {"YR"}), 0);
  EXPECT_EQ(read({"YR"})["YR"], (std::vector<std::string>{"3", "-4"}));
}

}  // namespace
