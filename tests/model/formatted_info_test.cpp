// Formatted information reports: the built-in lists' header and value layouts, the parameter
// report, and list files of the caller, whose formats are data and never reach printf
// unchecked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/lp_fixture.h"
#include "zunka.h"

namespace {

struct FormattedInfoTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    labels.assign(ZK_FORMATTED_INFO_SIZE, 'x');
    values.assign(ZK_FORMATTED_INFO_SIZE, 'x');
    char dir[] = "/tmp/zk_formatted_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder = dir;
  }
  void TearDown() override {
    std::remove(list_path().c_str());
    rmdir(folder.c_str());
    ModelFixture::TearDown();
  }

  // min -x0 - 2 x1  s.t.  x0 + x1 <= 4,  x0 - x1 >= -2,  0 <= x <= 10: optimum -7 at (1, 3).
  void solve_small_lp() {
    LpData lp;
    lp.m = 2;
    lp.n = 2;
    lp.costs = {-1, -2};
    lp.rhs = {4, -2};
    lp.types = "LG";
    lp.begins = {0, 2, 4};
    lp.values = {1, 1, 1, -1};
    lp.rows = {0, 1, 0, 1};
    lp.lower = {0, 0};
    lp.upper = {10, 10};
    ASSERT_EQ(lp.load(model), 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  }

  std::string list_path() const { return folder + "/list.txt"; }
  void write_list(const std::string &text) { std::ofstream(list_path(), std::ios::binary) << text; }

  int report(int number, const char *file = nullptr) {
    return ZKgetFormattedInfo(model, file, labels.data(), values.data(), number);
  }
  int report_file(const std::string &text) {
    write_list(text);
    return report(99, list_path().c_str());
  }
  std::string header() const { return labels.data(); }
  std::string line() const { return values.data(); }

  std::vector<char> labels;
  std::vector<char> values;
  std::string folder;
};

std::string printed(const char *format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TEST_F(FormattedInfoTest, ContinuousSummaryOfASolvedModel) {
  solve_small_lp();
  EXPECT_EQ(report(0), 0);
  EXPECT_EQ(header(),
            "  n_cons,  n_vars,    nonz,                  pobj,   sim_iter,   bar_iter,   "
            "nlp_iter,      etime,method,status, nerr ");
  int sim = 0;
  int etime = 0;
  int method = 0;
  int status = 0;
  ZKgetInfo(model, ZK_IINFO_SIM_ITER, &sim);
  ZKgetInfo(model, ZK_IINFO_ELAPSED_TIME, &etime);
  ZKgetInfo(model, ZK_IINFO_METHOD, &method);
  ZKgetInfo(model, ZK_IINFO_MODEL_STATUS, &status);
  EXPECT_EQ(line(), "       2,       2,       4,                    -7," + printed("%11d,", sim) +
                        "          0,          0," + printed("%11d,", etime) +
                        printed("%5d,", method) + printed("%5d,", status) + "    0 ");
}

// Headers of built-in lists, and the first value of each: a label is printed in its value's
// format with the conversion made a string, precision included.
struct HeaderCase {
  int report;
  const char *header_start;
  const char *values_start;
};

TEST_F(FormattedInfoTest, HeadersOfTheBuiltInLists) {
  ASSERT_EQ(small_lp().load(model), 0);
  const HeaderCase cases[] = {
      {1, "  n_cons,  n_vars,    nonz,                  pobj,                  pinf,",
       "       4,       4,       6,"},
      {2, " status, goptime,                    fir,                    bes, err, niter,",
       " 4294967295, 4294967295,"},
      {4, " MIPstatus,              bestbound,              MIPobjval, PF, IN,", " 4294967295,"},
      {5, " sNAME            , nMAJ, nMIN, nBLD, nREV,nMETH,             dBEST_OBJ,",
       "                  ,    6,    1,    1,  522,"},
      {11, " sNAME , sSOURCE ,nOBJDIR,nCONS,", "  ,  ,1,4,"},
      {12, " sNAME , sSOURCE ,nOBJDIR,nCONS,", "  ,  ,1,4,"},
      {15, " sNAME              ,nMETHOD,", "                    ,"},
  };
  for (const HeaderCase &c : cases) {
    report(c.report);
    EXPECT_EQ(header().rfind(c.header_start, 0), 0u) << c.report << ": " << header();
    EXPECT_EQ(line().rfind(c.values_start, 0), 0u) << c.report << ": " << line();
  }
}

// The unboundedness row ends its next-to-last column without a comma and its last with one.
TEST_F(FormattedInfoTest, UnboundednessRowKeepsItsColumnEnds) {
  report(14);
  const std::string h = header();
  EXPECT_EQ(h.substr(h.size() - 14), ",nNLP_TOTnERR,") << h;
  EXPECT_EQ(line().substr(line().size() - 5), ",-10,") << line();
}

TEST_F(FormattedInfoTest, TextItemsUseTheQuotedFormatOnRequest) {
  std::strcpy(model->source_file, "model.mps");
  report(5);
  EXPECT_EQ(line().rfind(" model.mps        ,", 0), 0u) << line();
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SINFO_ALTFMT, 1), 0);
  report(5);
  EXPECT_EQ(line().rfind(" 'model.mps',", 0), 0u) << line();
}

TEST_F(FormattedInfoTest, ReportNumbersOutsideTheListsAreRefused) {
  for (int number : {16, -1}) {
    EXPECT_EQ(report(number), ZKERR_PARAMETER_OUT_OF_RANGE);
    EXPECT_EQ(header(), "");
    EXPECT_EQ(line(), "");
  }
  EXPECT_EQ(ZKgetFormattedInfo(nullptr, nullptr, labels.data(), values.data(), 0),
            ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetFormattedInfo(model, nullptr, nullptr, values.data(), 0), ZKERR_NULL_POINTER);
}

TEST_F(FormattedInfoTest, ParameterReportEndsWithoutAComma) {
  EXPECT_EQ(report(10), 0);
  const std::string h = header();
  const std::string v = line();
  EXPECT_EQ(h.rfind("ZK_IPARAM_DECOMPOSITION_TYPE, ZK_IPARAM_LP_SCALE, ", 0), 0u) << h;
  EXPECT_EQ(h.substr(h.size() - 24), "ZK_DPARAM_LP_PIV_ZEROTOL");
  double last = 0.0;
  ZKgetModelDouParameter(model, ZK_DPARAM_LP_PIV_ZEROTOL, &last);
  char last_text[32];
  std::snprintf(last_text, sizeof last_text, "%g", last);
  EXPECT_EQ(v.substr(v.rfind(' ') + 1), last_text);
  EXPECT_NE(v.back(), ',');
}

TEST_F(FormattedInfoTest, ListFileDecidesWhateverTheReportNumber) {
  solve_small_lp();
  EXPECT_EQ(report_file("rows %5d; ZK_IINFO_NUM_CONS\nobjective,%8.2f,ZK_DINFO_POBJ\n"), 0);
  // The format's precision also cuts the label.
  EXPECT_EQ(header(), " rows      ob");
  EXPECT_EQ(line(), "    2   -7.00");
}

struct ListFileCase {
  const char *text;
  int result;
  const char *header;
  const char *values;
};

TEST_F(FormattedInfoTest, ListFileLines) {
  ASSERT_EQ(small_lp().load(model), 0);
  const ListFileCase cases[] = {
      // An empty second line ends the list.
      {"a %3d ZK_IINFO_NUM_VARS\n\nb %3d ZK_IINFO_NUM_CONS\n", 0, "  a", "  4"},
      // A name with no kind word prints nothing; the next line still does.
      {"x %3d ZK_UNKNOWN_THING\ny %3d, ZK_IINFO_NUM_CONS\n", 0, "  y", "  4"},
      // A line of four tokens stops the call.
      {"a %3d ZK_IINFO_NUM_VARS extra\n", ZKERR_INTERNAL_ERROR, "", ""},
      // Carriage returns of files written on other systems are line ends.
      {"a %3d ZK_IINFO_NUM_VARS\r\n", 0, "  a", "  4"},
      // A parameter by its name: the name is not an information item, so its id is unknown.
      {"p %3d ZK_IPARAM_LP_SCALE\n", ZKERR_PARAMETER_OUT_OF_RANGE, "  p", " -1"},
      // An item that cannot be read prints -1 and its code is the result.
      {"g %3d ZK_IINFO_GOP_STATUS\n", ZKERR_INFO_NOT_AVAILABLE, "  g", " -1"},
  };
  for (const ListFileCase &c : cases) {
    EXPECT_EQ(report_file(c.text), c.result) << c.text;
    EXPECT_EQ(header(), c.header) << c.text;
    EXPECT_EQ(line(), c.values) << c.text;
  }
  EXPECT_EQ(report(0, (folder + "/missing.txt").c_str()), ZKERR_CANNOT_OPEN_FILE);
}

// Formats from a file that printf must not see print with the kind's default format.
TEST_F(FormattedInfoTest, ListFileFormatsAreCheckedBeforeUse) {
  ASSERT_EQ(small_lp().load(model), 0);
  struct Case {
    const char *format;
    const char *name;
    const char *values;
  };
  const Case cases[] = {
      {"%s%n%n", "ZK_IINFO_NUM_VARS", "4,"},      // text and a write conversion for an int
      {"%d%d", "ZK_IINFO_NUM_VARS", "4,"},        // two conversions
      {"%s", "ZK_DINFO_POBJ", "1e+30,"},          // a text conversion for a double
      {"%5d", "ZK_SINFO_MODEL_SOURCE", " ,"},     // an int conversion for a text (unread: blank)
      {"%9999d", "ZK_IINFO_NUM_VARS", "4,"},      // a width out of reason
      {"%ld", "ZK_IINFO_NUM_VARS", "4,"},         // a length modifier
      {"%%%3d%%", "ZK_IINFO_NUM_VARS", "%  4%"},  // escaped percent signs are text
      {"[%-6.2e]", "ZK_DINFO_POBJ", "[1.00e+30]"},
  };
  for (const Case &c : cases) {
    report_file(std::string("v ") + c.format + " " + c.name + "\n");
    EXPECT_EQ(line(), c.values) << c.format;
  }
}

// A list holds as many entries as there are named information items (173 and the end); a line
// keeps its first 255 characters.
TEST_F(FormattedInfoTest, ListFileLinesBeyondTheListAndLongLinesAreCut) {
  ASSERT_EQ(small_lp().load(model), 0);
  std::string text;
  for (int k = 0; k < 180; ++k) text += "c %d ZK_IINFO_NUM_VARS\n";
  EXPECT_EQ(report_file(text), 0);
  EXPECT_EQ(line(), std::string(174, '4'));
  EXPECT_EQ(report_file(std::string(230, 'L') + " %d ZK_IINFO_NUM_VARS\n"), 0);
  EXPECT_EQ(header(), std::string(230, 'L'));
  EXPECT_EQ(report_file(std::string(300, 'L') + " %d ZK_IINFO_NUM_VARS\n"), 0);
  EXPECT_EQ(header(), "");  // the name was past the kept part: the list is empty
}

TEST_F(FormattedInfoTest, LongListsStopAtTheBufferSize) {
  ASSERT_EQ(small_lp().load(model), 0);
  std::string text;
  for (int k = 0; k < 200; ++k) text += "c %999d ZK_IINFO_NUM_VARS\n";
  EXPECT_EQ(report_file(text), 0);
  EXPECT_LT(line().size(), static_cast<size_t>(ZK_FORMATTED_INFO_SIZE));
  EXPECT_EQ(line().size(), header().size());
  EXPECT_EQ(line().size() % 999, 0u);
  EXPECT_GT(line().size(), static_cast<size_t>(ZK_FORMATTED_INFO_SIZE - 999));
}

}  // namespace
