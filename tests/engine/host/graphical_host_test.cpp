// The graphical build's host unit: the @WARN relay, the pointer stubs, the stability relay, a host
// that left its table empty, and the exports that give the graphical program names and model
// lines. A small compiled model: scalar variable Z0, set I with attribute X, declared row TOTAL,
// and the model text "MIN = Z0;" / "Z0 >= 1;".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/host_callbacks.h"
#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_blocks.h"
#include "engine/core/name_hash.h"
#include "engine/host/graphical_exports.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"

namespace {

// Builds a tiny compiled model directly in the engine's record and checks what the graphical host
// layer makes of it. SetUp fills the name tables, the class block and the stored text by hand, so
// no compiler runs. The tests then call the exported routines on that record and compare either
// the caller's buffers or what RecordingHost took down. Indexes handed to the exports count from
// 1, and several tests pass values just outside the range to show that nothing is written.
class GraphicalHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int32_t status = 0;
    SETSPC(engine.work, tpo, &status);
    ASSERT_EQ(status, 0);
    // The set names are kept in separate fields of the record, so a temporary table is put around
    // SETNAMBLK and SETCAP. It is a local copy: the slot block and slot count that the insert
    // leaves in it have to be copied back below, or the record would not know them.
    NAMETAB sets{tpo->SETNAMBLK, 0, tpo->SETCAP, 0, 0};
    insert(sets, "I");
    tpo->SETSLOTBLK = sets.SLOTBLK;
    tpo->SETNSLOT = sets.NSLOT;
    tpo->NSETS = 1;
    putBlkInt(engine.work, tpo, tpo->SETIBLK[kLASTUB], 1, 1);
    insert(tpo->ATTRNAMES, "X");
    tpo->NATTR = 1;
    insert(tpo->SCLNAMES, "Z0");
    insert(tpo->ROWNAMES, "TOTAL");
    tpo->NVARS = 1;
    // Entry 1 belongs to variable 1, Z0. The 4 stored here is the code that the class test expects
    // back from GETSCALARCLASS.
    tpo->GENCLSBLK = engine.alloc(kTypeInt, 1);
    putBlkInt(engine.work, tpo, tpo->GENCLSBLK, 1, 4);
    storeModel({"MIN = Z0;", "Z0 >= 1;"});
  }

  void insert(NAMETAB &table, const char *name) {
    ASSERT_EQ(insertName(engine.work, tpo, table, name, static_cast<int32_t>(std::strlen(name))),
              0);
  }

  // Joins the lines without separators and records where each one starts, counted from 1. The
  // table has one entry more than there are lines, so the length of line k is entry k+1 minus
  // entry k. For the two lines of this model, 9 and 8 characters long, the entries are 1, 10 and
  // 18.
  void storeModel(const std::vector<std::string> &lines) {
    std::string text;
    tpo->LINETAB = engine.alloc(kTypeInt, static_cast<int32_t>(lines.size()) + 1);
    int32_t k = 1;
    for (const std::string &line : lines) {
      putBlkInt(engine.work, tpo, tpo->LINETAB, k++, static_cast<int32_t>(text.size()) + 1);
      text += line;
    }
    // After the loop k is one past the last line. This closing entry gives the last line its end,
    // here 18 for 17 characters of text.
    putBlkInt(engine.work, tpo, tpo->LINETAB, k, static_cast<int32_t>(text.size()) + 1);
    tpo->TEXTBLK = engine.alloc(kTypeChar, static_cast<int32_t>(text.size()));
    std::memcpy(blkBytes(engine.work, tpo, tpo->TEXTBLK), text.data(), text.size());
    tpo->NLINES = static_cast<int32_t>(lines.size());
  }

  // Members are initialised in the order of declaration, so engine has to stand before tpo, which
  // takes its pointer from it.
  TestEngine engine{200000};
  TPOTYPE *tpo = engine.tpo;
  RecordingHost host;
};

TEST_F(GraphicalHostTest, WarnWithoutATextShowsTheDefaultText) {
  const int32_t block = 0;
  const int32_t start = 1;
  const int32_t length = 0;
  int32_t halt = 0;
  host.warn_halt = 1;
  // Block 0 with length 0 stands for a missing text. The host's answer in warn_halt has to come
  // back through halt, which starts at 0 so that the 1 can only come from the call.
  DOWARN(engine.work, tpo, &block, &start, &length, &halt);
  EXPECT_EQ(host.warn_text,
            "TARPO has encountered an @WARN function in the model. Please press the OK button to "
            "continue, or press Cancel to halt the solver.");
  EXPECT_EQ(host.warn_text.size(), 129u);
  EXPECT_EQ(halt, 1);
}

TEST_F(GraphicalHostTest, WarnTextIsCutBelowTheLineWidth) {
  const std::string text = "CHECK THE DEMAND DATA";
  const int32_t block = engine.alloc(kTypeChar, 40);
  // Byte offset 4 corresponds to start 5, because text positions within a block count from 1.
  std::memcpy(blkBytes(engine.work, tpo, block) + 4, text.data(), text.size());
  const int32_t start = 5;
  const auto length = static_cast<int32_t>(text.size());
  int32_t halt = -1;
  // With a width of 10 the host receives the 9 characters "CHECK THE"; the tenth character of the
  // text is a blank.
  tpo->LINLEN = 10;
  DOWARN(engine.work, tpo, &block, &start, &length, &halt);
  EXPECT_EQ(host.warn_text, "CHECK THE");
  EXPECT_EQ(halt, 0);
}

// The stubs must work without a host context, hence the null first argument. The name reader
// returns 1 and sets both counts to 0, replacing the -1 they start with, while the two writers
// return 0 as if the text had been taken.
TEST_F(GraphicalHostTest, PointerStubsHaveNoNamesAndDropText) {
  int32_t names = -1;
  int32_t text_length = -1;
  const int32_t pointer = 1;
  const int32_t count = 4;
  char buffer[8] = {};
  EXPECT_EQ(GETPTRNAMES(nullptr, &pointer, &count, &count, buffer, &names, &text_length), 1);
  EXPECT_EQ(names, 0);
  EXPECT_EQ(text_length, 0);
  EXPECT_EQ(PUTPTRSET(nullptr, &pointer, &count, "ABCD"), 0);
  EXPECT_EQ(PTRSETSTUB(nullptr, &pointer, &count, "ABCD"), 0);
}

TEST_F(GraphicalHostTest, StabilityRelayStoresTheFlagAndTellsTheHostItsComplement) {
  const int32_t flag = 0;
  // The record keeps the flag as given, 0, while the host is told -1, which is 0 with all its bits
  // inverted.
  SETSTABLEFLAG(tpo, &flag);
  EXPECT_EQ(tpo->STABLEFLAG, 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"SETTARPOSTABILITYFLAG(-1)"}));
}

TEST(EmptyHostTable, CallbacksTheHostLeftOutGiveTheCautiousAnswer) {
  TestEngine engine(4096);
  // This test does without the fixture, so there is no RecordingHost, and the null table leaves
  // the callbacks unset. The outputs checked first start at -1 or 0, so an answer that is merely
  // left over would show.
  SETHOSTCALLBACKS(nullptr);
  int32_t flag = -1;
  EXPECT_EQ(USERINTERRUPT(&engine.tpo->HOSTCTX, &flag), 0);
  EXPECT_EQ(flag, 0);
  const int32_t pointer = 1;
  const int32_t count = 1;
  double value = 0.0;
  EXPECT_GT(GETPTRVALS(&engine.tpo->HOSTCTX, &pointer, &count, &value), 0);
  int32_t status = 0;
  const int32_t mode = 1;
  const int32_t name_length = 1;
  GETRTIC("X", &name_length, &mode, &value, &status);
  EXPECT_EQ(status, 1);
  // With no host loop to wait in, the command reader gets the stop request.
  TPOTYPE *tpo = engine.tpo;
  const int32_t units = 1;
  const int32_t command_mode = 1;
  READCMD(tpo, ": ", &units, tpo->CMDLINE, &tpo->CMDWIDTH, &tpo->CMDPOS, &tpo->CMDLEN,
          &command_mode);
  EXPECT_EQ(std::string(tpo->CMDLINE, 4), "QUIT");
}

TEST_F(GraphicalHostTest, NamesOfScalarVariablesAndRowsForTheProgram) {
  char buffer[128];
  std::memset(buffer, '#', sizeof buffer);
  int32_t length = -1;
  const int32_t capacity = sizeof buffer;
  // NVARS is 1, so index 2 is just past the end, and 0 and -1 lie before the start. Each gives
  // length 0, which is how a caller tells that there is no such variable.
  for (const int32_t j : {0, 2, -1}) {
    GTSCLR(engine.work, tpo, &j, buffer, &capacity, &length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], '#');  // the buffer is left as it was
  }
  const int32_t first = 1;
  GTSCLR(engine.work, tpo, &first, buffer, &capacity, &length);
  // The name is padded with blanks to 64 characters, but length reports 2, the name alone. The '#'
  // after the field shows that the padding stops there although the buffer has room for 128.
  EXPECT_EQ(std::string(buffer, 64), "Z0" + std::string(62, ' '));
  EXPECT_EQ(length, 2);
  EXPECT_EQ(buffer[64], '#');
  GTROWN(engine.work, tpo, &first, buffer, &capacity, &length);
  EXPECT_EQ(std::string(buffer, 5), "TOTAL");
  EXPECT_EQ(length, 5);

  // A buffer shorter than a stored name receives only what it holds.
  char small[4] = {'#', '#', '#', '#'};
  // The length still comes back as 5, not 3, so a caller can see that the name was cut.
  const int32_t small_capacity = 3;
  GTROWN(engine.work, tpo, &first, small, &small_capacity, &length);
  EXPECT_EQ(std::string(small, 4), "TOT#");
  EXPECT_EQ(length, 5);
}

TEST_F(GraphicalHostTest, ModelLinesForTheProgramEndInCarriageReturnAndLineFeed) {
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  // GTLINE writes at position and moves it past what it wrote, so successive calls append to the
  // same buffer. A line number outside 1 to 2 leaves both the position and the buffer alone.
  int32_t position = 0;
  for (const int32_t k : {0, -1, 3}) {
    GTLINE(engine.work, tpo, &k, &position, buffer);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(buffer[0], '#');
  }
  for (int32_t k = 1; k <= 2; ++k) GTLINE(engine.work, tpo, &k, &position, buffer);
  EXPECT_EQ(position, 9 + 2 + 8 + 2);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(position)), "MIN = Z0;\r\nZ0 >= 1;\r\n");
}

TEST_F(GraphicalHostTest, ClassCodeOnlyForIndividuallyNamedVariables) {
  EXPECT_EQ(GETSCALARCLASS(engine.work, tpo, "Z0", 2), 4);
  // Trailing blanks do not count as part of the name. A set, an attribute, a row and an unknown
  // name all give -1.
  EXPECT_EQ(GETSCALARCLASS(engine.work, tpo, "Z0   ", 5), 4);
  for (const char *other : {"I", "X", "TOTAL", "NOPE"}) {
    EXPECT_EQ(GETSCALARCLASS(engine.work, tpo, other, static_cast<int32_t>(std::strlen(other))), -1)
        << other;
  }
}

TEST_F(GraphicalHostTest, EngineMarksItselfAsServingTheGraphicalProgram) {
  tpo->FILFMT = 0;
  WNDPARAM(tpo);
  EXPECT_EQ(tpo->FILFMT, 1);
}

TEST_F(GraphicalHostTest, MessagesShowTheModelsNames) {
  struct Case {
    int32_t number;
    int32_t i1;
    int32_t i2;
    std::string line;  // the line that shows the name
  };
  const Case cases[] = {
      {75, 1, 0, "  Conflicting bounds on variable: Z0"},
      {212, 1, 0, "    I"},
      {70, 1, 1, "   X"},
      {219, 1, 0, "    TOTAL"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.number);
    // Without clearing, a line left by an earlier case could satisfy the search below. The search
    // covers the whole screen because the name need not be on the message's first line.
    host.screen.clear();
    tpo->MSGINT[1] = c.i1;
    tpo->MSGINT[2] = c.i2;
    const int32_t number = c.number;
    ERRMSH(engine.work, tpo, &number);
    EXPECT_NE(std::find(host.screen.begin(), host.screen.end(), c.line), host.screen.end());
  }
}

}  // namespace
