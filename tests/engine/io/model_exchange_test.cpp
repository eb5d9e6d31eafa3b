// The model text and the engine values exchanged with the graphical program: GETMODELSIZE,
// GETMODEL, LOADMODEL, LINKTOTARP and GTATTR; and what a hidden model keeps back from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/host_values.h"
#include "engine/core/model_listing.h"
#include "engine/core/model_text.h"
#include "engine/core/name_hash.h"
#include "engine/core/names.h"
#include "engine/host/graphical_exports.h"
#include "engine/io/model_exchange.h"
#include "engine/settings/engine_params.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"

namespace {

// Calls the exchange functions directly, without a command loop, and compares their results with
// the engine's own fields. Text goes in through load and comes back either as stored lines or,
// through model, as the byte string the graphical program receives. Single values pass through
// LINKTOTARP, where direction 0 reads and direction 1 writes; get and set wrap these two uses.
// Several tests change engine fields by hand between calls to set up the state they need.
class ModelExchangeTest : public ::testing::Test {
 protected:
  void load(const std::string &text) {
    // The size also counts bytes behind an embedded NUL, so it is the engine that has to end the
    // text there.
    const auto n = static_cast<int32_t>(text.size());
    LOADMODEL(e.work, e.tpo, text.c_str(), &n, &n);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (int32_t k = 1; k <= e.tpo->NLINES; ++k) out.push_back(modelLine(e.work, e.tpo, k));
    return out;
  }
  std::string model() {
    int32_t size = 0;
    GETMODELSIZE(e.work, e.tpo, &size);
    // The size already includes the closing NUL. The '?' filling makes a byte that GETMODEL fails
    // to write visible in the comparison.
    std::string buffer(static_cast<size_t>(size), '?');
    GETMODEL(e.work, e.tpo, buffer.data(), &size);
    return buffer;
  }
  int32_t get(int32_t code, double *real = nullptr, int32_t direction = 0) {
    double d = 0.0;
    // Starting from 0 means that a call which writes no integer reads as 0; the tests of ignored
    // codes and directions count on this.
    int32_t i = 0;
    LINKTOTARP(e.work, e.tpo, &direction, &code, real ? real : &d, &i);
    return i;
  }
  void set(int32_t code, int32_t value) {
    const int32_t direction = 1;
    double d = 0.0;
    LINKTOTARP(e.work, e.tpo, &direction, &code, &d, &value);
  }

  // Declared ahead of the engine, the host is constructed first and destroyed last.
  RecordingHost host;
  TestEngine e{100000};
};

TEST_F(ModelExchangeTest, ModelGoesOutWithCarriageReturnLineFeedEnds) {
  load("A\rB");
  int32_t size = 0;
  // Two lines of one character with two end characters each, and the NUL: 3 + 3 + 1 = 7.
  EXPECT_EQ(GETMODELSIZE(e.work, e.tpo, &size), 7);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(model(), std::string("A\r\nB\r\n\0", 7));
  // A buffer too short gets what fits and its NUL.
  char small[4] = {'?', '?', '?', '?'};
  const int32_t four = 4;
  GETMODEL(e.work, e.tpo, small, &four);
  EXPECT_EQ(std::string(small, 4), std::string("A\r\n\0", 4));
  load("");
  EXPECT_EQ(e.tpo->NLINES, 0);
  EXPECT_EQ(model(), std::string(1, '\0'));
}

struct LoadCase {
  std::string text;
  std::vector<std::string> lines;
  bool unchanged;  // against the stored lines A and B
};

// CR and CR LF end a line, while a lone LF stays in the text. One line end after the last line is
// dropped, but two of them give two empty lines. "A\r\r\nB" yields the same lines A and B and
// still counts as changed.
TEST_F(ModelExchangeTest, LoadSplitsLinesAndKeepsAnUnchangedText) {
  const std::vector<LoadCase> cases = {
      {"A\r\nB", {"A", "B"}, true},
      {"A\r\nB\r\n", {"A", "B"}, true},
      {"A\rB\r", {"A", "B"}, true},
      {"A\r\nB\r\n\r\n", {"A", "B", "", ""}, false},
      {"A\r\r\nB", {"A", "B"}, false},
      {"A\r\n\r\nB", {"A", "", "B"}, false},
      {"A\nB", {"A\nB"}, false},
      {"A\tB", {"A B"}, false},
      {std::string("A\rB\0C", 5), {"A", "B"}, true},
      {"A\rBC", {"A", "BC"}, false},
  };
  for (const LoadCase &c : cases) {
    SCOPED_TRACE(c.text);
    // Each case starts from the same stored text, since the case before may have replaced it.
    load("A\rB");
    // Spare line-table room shows whether the store was rebuilt (and trimmed).
    ASSERT_TRUE(reserveModelLines(e.work, e.tpo, 40));
    const int32_t spare_capacity = e.tpo->LINECAP;
    load(c.text);
    EXPECT_EQ(lines(), c.lines);
    // The lines alone cannot tell a kept store from a rebuilt one with equal text; the capacity
    // can, because a rebuild trims the 40 reserved lines.
    EXPECT_EQ(e.tpo->LINECAP == spare_capacity, c.unchanged);
  }
}

TEST_F(ModelExchangeTest, ATabIsStoredAsABlankSoItsTextAlwaysReadsAsChanged) {
  load("x\ty");
  ASSERT_TRUE(reserveModelLines(e.work, e.tpo, 40));
  const int32_t spare_capacity = e.tpo->LINECAP;
  load("x\ty");
  // The incoming tab is compared with the stored blank and does not match, so loading the very
  // same text rebuilds the store.
  EXPECT_NE(e.tpo->LINECAP, spare_capacity);
  EXPECT_EQ(lines(), std::vector<std::string>{"x y"});
}

TEST_F(ModelExchangeTest, HiddenTextNeverLeavesTheEngine) {
  load("MAX = X;\rX <= 4;");
  e.tpo->HIDDEN = 2;
  EXPECT_EQ(model(), std::string(1, '\0'));
  char line[64] = {};
  int32_t position = 0;
  const int32_t k = 1;
  GTLINE(e.work, e.tpo, &k, &position, line);
  EXPECT_EQ(position, 0);
  {
    // The capture ends with this inner block, before the checks that follow.
    OutputCapture out(e.tpo);
    const int32_t first = 1, last = 2, mode = 0, yes = -1, indent = 0;
    LOOK2(e.work, e.tpo, &first, &last, &mode, nullptr, 0, &yes, &yes, &yes, &indent);
    EXPECT_TRUE(out.lines().empty());
  }
  EXPECT_EQ(get(26), 2);
  set(26, 0);
  // The hidden state can be read through code 26 but not written, so the graphical program cannot
  // lift it this way.
  EXPECT_EQ(e.tpo->HIDDEN, 2);
  // A text loaded over a hidden model is a new model: no comparison, the hidden state ends.
  load("MAX = X;\rX <= 4;");
  EXPECT_EQ(e.tpo->HIDDEN, 0);
  EXPECT_EQ(e.tpo->HIDEPWLEN, 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{"MAX = X;", "X <= 4;"}));
}

TEST_F(ModelExchangeTest, ValuesByCode) {
  load("ab\rcde");
  EXPECT_EQ(get(5), 2);
  // Counts characters without line ends: 2 + 3 = 5.
  EXPECT_EQ(get(30), 5);
  EXPECT_EQ(get(30, nullptr, 2), 0);  // direction other than 0: nothing
  EXPECT_EQ(get(76), 800);
  EXPECT_EQ(get(11), 100000);
  // Memory in use arrives in two parts: code 80 counts units of 1 << 30 and code 10 carries the
  // rest.
  EXPECT_EQ(get(10) + get(80) * (1 << 30), e.tpo->BLK.MEMTOTAL - e.tpo->BLK.MEMFREE);
  double real = 0.0;
  EXPECT_EQ(get(83, &real), -1);
  EXPECT_EQ(real, -1.0);
  EXPECT_EQ(get(0, &real, 2), 0);  // unknown code, not direction 0: untouched
  // Objective sense: nothing to read without an objective row, and direction 1 changes nothing.
  EXPECT_EQ(get(65), 0);
  EXPECT_EQ(get(65, nullptr, 1), 0);
}

TEST_F(ModelExchangeTest, SettableValues) {
  const int32_t direction = 1;
  int32_t code = 2;
  double real = 0.25;
  int32_t unused = 0;
  // Called directly because the value is a real, and set passes 0.0 in that place.
  LINKTOTARP(e.work, e.tpo, &direction, &code, &real, &unused);
  EXPECT_EQ(e.tpo->IPTOLR, 0.25);
  set(16, 50);
  EXPECT_EQ(e.tpo->LINLEN, 85);  // outside 64 to 800: ignored
  set(16, 120);
  EXPECT_EQ(e.tpo->LINLEN, 120);
  set(5, 99);
  set(76, 5000);
  set(42, 7);
  // Codes 5, 76 and 42 can be read but not set: the values 99, 5000 and 7 leave no trace.
  EXPECT_EQ(e.tpo->NLINES, 0);
  EXPECT_EQ(e.tpo->CMDWIDTH, 800);
  EXPECT_EQ(e.tpo->OUTUNIT, 0);
  set(81, 1);
  EXPECT_EQ(e.tpo->OUTOFF, 1);
}

TEST_F(ModelExchangeTest, SyntaxSwitchChangesTerseAndDualOnlyTheFirstTime) {
  set(72, 1);
  EXPECT_EQ(e.tpo->ROWSYNTAX, 1);
  EXPECT_EQ(e.tpo->DUALCO, 2);
  // Both values now differ from what the first switch may set. If the second switch to row syntax
  // applied its defaults again, DUALCO would return to 2.
  e.tpo->TERSEO = 1;
  e.tpo->DUALCO = 1;
  set(72, 0);
  set(72, 1);
  EXPECT_EQ(get(72), 1);
  EXPECT_EQ(e.tpo->TERSEO, 1);
  EXPECT_EQ(e.tpo->DUALCO, 1);
}

TEST_F(ModelExchangeTest, AttributeNamesByNumber) {
  for (const char *name : {"COST", "CAPACITY"}) {
    insertName(e.work, e.tpo, e.tpo->ATTRNAMES, name, static_cast<int32_t>(std::strlen(name)));
  }
  e.tpo->NATTR = 2;
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  int32_t length = -1;
  const int32_t capacity = 64;
  // The numbers just outside 1 to NATTR give length 0 and leave the buffer untouched.
  for (const int32_t k : {0, 3}) {
    GTATTR(e.work, e.tpo, &k, buffer, &capacity, &length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], '#');
  }
  const int32_t k = 2;
  GTATTR(e.work, e.tpo, &k, buffer, &capacity, &length);
  EXPECT_EQ(length, 8);
  // A blank, not a NUL, follows the name, and the length does not count it.
  EXPECT_EQ(std::string(buffer, 9), "CAPACITY ");
  const int32_t four = 4;
  std::memset(buffer, '#', sizeof buffer);
  GTATTR(e.work, e.tpo, &k, buffer, &four, &length);
  // With room for four characters the name is cut, and the fifth byte keeps its '#'.
  EXPECT_EQ(std::string(buffer, 5), "CAPA#");
}

}  // namespace
