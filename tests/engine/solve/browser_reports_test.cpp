// The model browser's reports on a solved model entered through the command loop: the lines each
// report writes, the title line numbers it hands back (within the capacity the host gives), the
// objects it refuses, and the G16.8 number field of the scalar lists.
#include "engine/solve/browser_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/command_fixture.h"

namespace {

class BrowserReports : public CommandTest {
 protected:
  // Three sets (one of them two-dimensional) and three scalar variables: RATE free, COUNT
  // integer with the one whole value 1 between its bounds, FLOW5 the longest name (5
  // characters, so the name column is 9 wide). Every value of the solution is unique.
  void SetUp() override {
    CREATEZUNKA(tpo);
    run({"MODEL:", "SETS:", "CITY /A B/: SUPPLY, SHIP;", "LINK(CITY, CITY);", "PART /P1/;",
         "ENDSETS", "DATA:", "SUPPLY = 4 6;", "ENDDATA", "MIN = @SUM(CITY(I): SHIP(I)) + FLOW5;",
         "@FOR(CITY(I): [FILL] SHIP(I) >= SUPPLY(I));", "[BALANCE] FLOW5 + RATE = 3;",
         "[MOST] COUNT <= 2.5;", "@FREE(RATE);", "@GIN(COUNT);", "@BND(1, COUNT, 1.5);", "END",
         "GO"});
    host.calls.clear();
    host.screen.clear();
  }

  std::vector<std::string> screenFrom(size_t first) const {
    return {host.screen.begin() + static_cast<std::ptrdiff_t>(first), host.screen.end()};
  }

  struct Listed {
    int32_t result = 0;
    std::vector<int32_t> lines;
    std::vector<std::string> screen;
  };

  Listed list(int32_t kind, const std::string &object, int32_t capacity = 10,
              int32_t title_flag = 0) {
    Listed r;
    r.lines.assign(static_cast<size_t>(std::max(capacity, 1)), -7);
    int32_t count = capacity;
    const size_t first = host.screen.size();
    r.result =
        SETLISTREPORT(engine.work, tpo, &kind, &title_flag, r.lines.data(), &count, object.c_str());
    r.lines.resize(static_cast<size_t>(count));
    r.screen = screenFrom(first);
    return r;
  }

  // The screen line at each title line number (one-based from the report's first line).
  static std::vector<std::string> titles(const Listed &r) {
    std::vector<std::string> shown;
    for (int32_t n : r.lines) shown.push_back(r.screen.at(static_cast<size_t>(n - 1)));
    return shown;
  }
};

TEST_F(BrowserReports, ListAllOnTheScalarsAlignsItsColumnsUnderTheTitles) {
  tpo->LINLEN = 200;  // the title line is wider than the default line width
  const Listed r = list(kListAllScalarsAll, "");
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.lines, std::vector<int32_t>{1});
  // The values end under the ends of PRIMAL, DUAL, LOWER and UPPER; the type and class letters
  // stand under the first letters of TYPE and CLASS.
  const std::vector<std::string> expected = {
      " VARIABLE           PRIMAL             DUAL            LOWER            UPPER TYPE CLASS",
      " FLOW5           0.0000000        1.0000000        0.0000000        +INFINITY C    L",
      " RATE            3.0000000        0.0000000        -INFINITY        +INFINITY C    L",
      " COUNT           1.0000000        0.0000000        1.0000000        1.5000000 I    L",
  };
  EXPECT_EQ(r.screen, expected);
  const Listed primal = list(kListAllScalarsPrimal, "", 10, -1);
  EXPECT_TRUE(primal.lines.empty()) << "a negative title flag stores no line number";
  EXPECT_EQ(primal.screen,
            (std::vector<std::string>{" VARIABLE           PRIMAL", " FLOW5           0.0000000",
                                      " RATE            3.0000000", " COUNT           1.0000000"}));
}

TEST_F(BrowserReports, ListOnTheSetsFolderNumbersTheTitleOfEveryTable) {
  const Listed r = list(kListAllSets, "");
  EXPECT_EQ(r.result, -1);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(titles(r), (std::vector<std::string>{" CITY", " LINK", " PART"}));
  // CITY's table: its title, two members and a blank line; LINK's follows.
  EXPECT_EQ(r.lines, (std::vector<int32_t>{1, 5, 11}));
  EXPECT_EQ(r.screen.at(3), "") << "each table is followed by a blank line";
  EXPECT_EQ(r.screen.back(), "");
  const Listed none = list(kListAllSets, "", 0);
  EXPECT_TRUE(none.lines.empty()) << "capacity 0: no entries";
  EXPECT_EQ(none.screen, r.screen) << "the text is written in full";
  const Listed two = list(kListAllSets, "", 2);
  EXPECT_EQ(two.lines, (std::vector<int32_t>{r.lines[0], r.lines[1]}));
}

TEST_F(BrowserReports, EachListKindShowsItsColumns) {
  struct Case {
    int32_t kind;
    const char *object;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {kListSet, "CITY", {" CITY"}},
      {kListSetAttributes, "CITY", {" CITY          SUPPLY            SHIP"}},
      {kListAttributePrimal, "SHIP", {" VARIABLE          PRIMAL"}},
      {kListAttributeAll,
       "SHIP",
       {" VARIABLE          PRIMAL            DUAL           LOWER           UPPER TYPE CLASS"}},
      {kListScalarPrimal, "RATE", {" VARIABLE          PRIMAL"}},
      {kListScalarAll,
       "RATE",
       {" VARIABLE          PRIMAL            DUAL           LOWER           UPPER TYPE CLASS"}},
      {kListRowSlack, "FILL", {" ROW                SLACK"}},
      {kListRowSlack, "1", {" ROW           SLACK"}},  // the objective, a row without a name
      {kListRowAll, "BALANCE", {" ROW               SLACK            DUAL TYPE CLASS"}},
      {kListAllRowsSlack,
       "",
       {" ROW                SLACK", " ROW               SLACK", " ROW            SLACK"}},
      {kListAllRowsAll,
       "",
       {" ROW                SLACK            DUAL TYPE CLASS",
        " ROW               SLACK            DUAL TYPE CLASS",
        " ROW            SLACK            DUAL TYPE CLASS"}},
      {kListAllSetsAttributes, "", {" CITY          SUPPLY            SHIP", " LINK", " PART"}},
  };
  for (const Case &c : cases) {
    const Listed r = list(c.kind, c.object);
    EXPECT_EQ(r.result, -1) << c.kind;
    EXPECT_EQ(titles(r), c.titles) << c.kind << "\n" << testing::PrintToString(r.screen);
  }
}

TEST_F(BrowserReports, AnObjectThatDoesNotResolveGivesNoTable) {
  struct Case {
    int32_t kind;
    const char *object;
  };
  // SUPPLY is an attribute, not a scalar; row 2 has a name; row 99 does not exist.
  for (const Case c : {Case{kListSet, "NOSUCH"}, Case{kListScalarPrimal, "SUPPLY"},
                       Case{kListAttributeAll, "FLOW5"}, Case{kListRowSlack, "2"},
                       Case{kListRowSlack, "99"}, Case{kListRowAll, "CITY"}}) {
    const Listed r = list(c.kind, c.object);
    EXPECT_EQ(r.result, -1) << c.kind << " " << c.object;
    EXPECT_TRUE(r.lines.empty()) << c.kind << " " << c.object;
    EXPECT_TRUE(r.screen.empty()) << c.kind << " " << c.object;
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(BrowserReports, AFailureOfTheTabularWriterIsShownAndAnswered) {
  tpo->DUALCO = 0;  // no dual prices: "List All" on rows cannot be written
  const Listed r = list(kListRowAll, "FILL");
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(messages(), std::vector<int32_t>{140});
}

TEST_F(BrowserReports, TableReportsTitleEachSetAndRefuseWhatIsNoSet) {
  std::vector<int32_t> lines(5, -7);
  int32_t count = 5;
  const size_t first = host.screen.size();
  SETTABLEREPORT(engine.work, tpo, "SETS: all", &count, lines.data());
  const std::vector<std::string> shown = screenFrom(first);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(shown.at(static_cast<size_t>(lines[0] - 1)), " CITY:");
  EXPECT_EQ(shown.at(static_cast<size_t>(lines[1] - 1)), " LINK:");
  EXPECT_EQ(shown.at(static_cast<size_t>(lines[2] - 1)), " PART:");
  count = 5;
  SETTABLEREPORT(engine.work, tpo, "link", &count, lines.data());
  EXPECT_EQ(count, 1);
  EXPECT_EQ(lines[0], 2) << "after the blank line";
  count = 5;
  SETTABLEREPORT(engine.work, tpo, "SUPPLY", &count, lines.data());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(messages().back(), 142);
  int32_t flag = 1;
  ATTRTABLEREPORT(engine.work, tpo, "SUPPLY", &flag, lines.data());
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(lines[0], 1);
  flag = 0;
  ATTRTABLEREPORT(engine.work, tpo, "SUPPLY", &flag, lines.data());
  EXPECT_EQ(flag, 0) << "no room for the title's line number";
  flag = 3;
  ATTRTABLEREPORT(engine.work, tpo, "CITY", &flag, lines.data());
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(messages().back(), 142);
}

// A table over four dimensions is shown; one over seventeen is refused with message 238, by
// both table reports.
TEST_F(CommandTest, TablesOfMoreThanSixteenDimensionsAreRefused) {
  CREATEZUNKA(tpo);
  const std::string four = "S,S,S,S",
                    seventeen = four + "," + four + "," + four + "," + four + ",S";
  run({"MODEL:", "SETS:", "S /1/;", "D4(" + four + "): W;", "D17(" + seventeen + "): V;", "ENDSETS",
       "DATA:", "W = 2;", "V = 3;", "ENDDATA", "MIN = X;", "X >= 1;", "END", "GO"});
  host.screen.clear();
  std::vector<int32_t> lines(4, 0);
  int32_t flag = 4;
  ATTRTABLEREPORT(engine.work, tpo, "W", &flag, lines.data());
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(host.screen.at(0), " W:");
  EXPECT_GT(host.screen.size(), 2u) << "the table follows its title";
  EXPECT_TRUE(messages().empty());
  ATTRTABLEREPORT(engine.work, tpo, "V", &flag, lines.data());
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(messages(), std::vector<int32_t>{238});
  int32_t count = 4;
  SETTABLEREPORT(engine.work, tpo, "D17", &count, lines.data());
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(screenHas(" D17:")) << "no title before the refusal";
  EXPECT_EQ(messages(), (std::vector<int32_t>{238, 238}));
}

TEST(BrowserReportsNumbers, TheG16FieldLeavesOutItsBlanks) {
  struct Case {
    double value;
    const char *shown;
  };
  const Case cases[] = {
      {0.0, "0.0000000"},
      {5.0, "5.0000000"},
      {-5.0, "-5.0000000"},
      {123.456, "123.45600"},
      {0.5, "0.50000000"},
      {0.1, "0.10000000"},
      {99999999.0, "99999999."},
      {1e8, "0.10000000E+09"},
      {0.01234, "0.12340000E-01"},
      {9.999999999, "10.000000"},
      {-2.5e-120, "-0.25000000-119"},
      {1e300, "0.10000000+301"},
  };
  for (const Case &c : cases) {
    char text[17] = {};
    int32_t length = 0;
    FMTG16(text, &c.value, &length);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.shown) << c.value;
    EXPECT_EQ(std::string(text + length, 16 - static_cast<size_t>(length)),
              std::string(16 - static_cast<size_t>(length), ' '));
  }
}

}  // namespace
