// The statement executor on hand-assembled lists: the status messages, the limits of loops,
// @FOR nesting and texts, interrupts and time limits at backward jumps, text arithmetic and
// deferred errors in both modes, CALC assignments, the settings, output and text statements,
// @RANK, the variable-domain declarations and rows of the structural analysis, and the model
// actions with their time allowance.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/calc/statement_executor.h"
#include "engine/core/engine_clock.h"
#include "engine/core/model_blocks.h"
#include "engine/core/tpo_model.h"
#include "engine/interpreter/set_conditions.h"
#include "engine/language/ilist.h"
#include "engine/language/set_store.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/instruction_list.h"
#include "tests/engine/recording_host.h"
#include "tests/engine/set_builder.h"
#include "tests/support/temp_folder.h"

namespace {

// Assembles instruction lists word by word and lets run() copy them into the engine's list and
// execute them with XECUTES, either as a calculation section or as one pass of the structural
// analysis. Results come back in two ways: in the Outcome, and in the model record e.tpo, where
// the tests read values, states, bounds and tables. A list that ends in @STOP leaves its text in
// the record, which is how many tests see what an expression produced. The record lives as long as
// the test, so consecutive runs build on each other and their order matters.
constexpr int32_t kX = 1;
constexpr int32_t kY = 2;
constexpr int32_t kZ = 3;

// The output arguments of one XECUTES call. run() starts them at 0 each time, so nothing carries
// over here from an earlier run. The flags unfinished and warn become -1 when a row or a warning
// still waits for a variable that has no fixed value.
struct Outcome {
  int32_t status = 0;
  double value = 0.0;
  int32_t unfinished = 0;
  int32_t definitions = 0;
  int32_t objective = 0;
  int32_t warn = 0;
};

// The clock source is a plain function without a context argument, so the time it reports has to
// be a global. No fixture code resets it: a test either sets its own start or relies on
// differences only.
double g_clock = 0.0;
double fakeClock() {
  return g_clock;
}
// A clock on which every reading is 100 seconds after the one before.
double hurriedClock() {
  return g_clock += 100.0;
}

class StatementExecutor : public ::testing::Test {
 protected:
  RecordingHost host;
  TestEngine e{400000};

  // kX, kY and kZ are bare indices into the variable blocks, so room for variables must exist
  // before a list refers to them.
  void SetUp() override {
    int32_t n = 8;
    int32_t status = 0;
    VARSPC(e.work, e.tpo, &n, &status);
    ASSERT_EQ(status, 0);
    e.tpo->NVARS = n;
  }
  // The clock source belongs to no model record and would outlive the test, so it is taken out
  // here, even after a failed assertion has ended the test early.
  void TearDown() override { setMonotonicClockSource(nullptr); }

  // Starting the list anew makes each run execute its own words only. The checks are EXPECT
  // because gtest's ASSERT macros need a function returning void. A calculation section is flagged
  // with -1, and pass matters to the analysis, which compares it with the pass that fixed a
  // variable.
  Outcome run(const List &list, bool calc = true, int32_t pass = 1) {
    EXPECT_EQ(startIlist(e.work, e.tpo), 0);
    for (int32_t w : list.w) EXPECT_EQ(putIlistWord(e.work, e.tpo, w), 0);
    const int32_t first = 1;
    const int32_t last = e.tpo->NUMINS;
    const int32_t calc_flag = calc ? -1 : 0;
    Outcome o;
    int32_t row_name = 0;
    XECUTES(e.work, e.tpo, &first, &last, &calc_flag, &pass, &o.definitions, &row_name, &mark_blk_,
            &list_blk_, &mark_count_, &o.unfinished, &o.warn, &o.objective, &o.value, &o.status);
    return o;
  }
  // The text that a list ending in @STOP handed over (the stop text, trailing blanks cut).
  std::string stopText() const {
    // The field has a fixed width and is read by its size, not up to a terminating zero. If it is
    // all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an empty
    // string.
    std::string t(e.tpo->MSGTEXT2, sizeof e.tpo->MSGTEXT2);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  double value(int32_t j) const { return getBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j); }
  int32_t state(int32_t j) const { return getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], j); }
  std::pair<double, double> bounds(int32_t j) const {
    return {getBlkDbl(e.work, e.tpo, e.tpo->GENLOBLK, j),
            getBlkDbl(e.work, e.tpo, e.tpo->GENUPBLK, j)};
  }
  bool screenHas(const std::string &text) const {
    return host.screenText().find(text) != std::string::npos;
  }

  // Passed to XECUTES by address and not reset by run(), so a later pass in the same test
  // continues with what the earlier one left. gtest builds a new fixture for each test, which
  // starts them at 0 again.
  int32_t mark_blk_ = 0;
  int32_t list_blk_ = 0;
  int32_t mark_count_ = 0;
};

// A declaration as the compiler closes it: NOP ) with the declaration's token (its value does
// not matter to the executor), then ENDROW.
List &declare(List &l, int32_t code) {
  // The words are appended to the caller's own list, and the same reference is returned, so
  // passing one list twice closes it twice. The tests use -8 for two bounds, -10 free, -11 binary,
  // -12 a warning, -13 a lower and -14 an upper bound, -18 a semicontinuous range, -19 and -20 the
  // SOS types and -22 a cardinality set.
  return l.op(code).op(kOpNopParen, 125).op(kOpEndRow, kRowDeclare);
}

TEST_F(StatementExecutor, EachStatusHasItsMessage) {
  // Pairs of status and message number. The mapping cannot be reversed: 6, 7, 14 and 108 all lead
  // to message 172.
  const std::pair<int32_t, int32_t> cases[] = {
      {1, 65},   {2, 70},   {4, 67},   {5, 69},   {12, 75},  {13, 64},  {15, 68},
      {18, 225}, {21, 221}, {22, 0},   {26, 236}, {29, 257}, {30, 258}, {34, 262},
      {36, 268}, {58, 142}, {73, 138}, {74, 139}, {79, 286}, {100, 85}, {101, 255},
      {6, 172},  {7, 172},  {14, 172}, {17, 104}, {108, 172}};
  for (const auto &[status, message] : cases) {
    EXPECT_EQ(executorStatusMessage(status), message) << "status " << status;
  }
  const int32_t status = kExecBadSet;
  STATMSG(e.work, e.tpo, &status);
  EXPECT_TRUE(screenHas("Invalid argument for @SET( 'param', value)"));
}

TEST_F(StatementExecutor, AnEmptyStretchSucceedsWithZero) {
  const Outcome o = run(List{});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.value, 0.0);
}

TEST_F(StatementExecutor, LoopsNestingAndTextsAreBounded) {
  SetBuilder b(e);
  const int32_t s = b.declare("S", {});
  // Four parents make each loop over D take four index values, so 16 loops reach 64 values while
  // staying below the 21 loops that the first case needs. The two limits are thus hit separately.
  const int32_t d = b.declare("D", {s, s, s, s});
  struct Case {
    const char *name;
    List list;
    int32_t status;
  };
  List loops, indices, fors, stack, texts;
  for (int32_t i = 0; i < 21; ++i) loops.op(kOpSetup, s);
  for (int32_t i = 0; i < 16; ++i) indices.op(kOpSetup, d);
  for (int32_t i = 0; i < 33; ++i) fors.op(kOpBegFor);
  stack.op(kOpPushZ, 512);
  // 129 texts are far fewer than the 512 entries that the stack case fills, so it is the limit on
  // texts that stops this list.
  for (int32_t i = 0; i < 129; ++i) texts.str("t");
  const Case cases[] = {{"21 loops", loops, kExecTooComplex},
                        {"64 index values", indices, kExecTooComplex},
                        {"33 @FOR levels", fors, kExecTooManyFor},
                        {"513 entries", stack.op(kOpPushZ, 1), kExecTooComplex},
                        {"129 texts", texts, kExecTooManyTexts}};
  for (const Case &c : cases) {
    host.screen.clear();
    EXPECT_EQ(run(c.list).status, c.status) << c.name;
    // Comparing two truth values checks both directions: the message must appear for the lists
    // that are too complex and must be absent for the others. This needs the screen cleared before
    // every case.
    EXPECT_EQ(screenHas("Stack overflow. Expression too complex."), c.status == kExecTooComplex)
        << c.name;
  }
  // Measured after the same list has already run once, so memory that a first run might obtain and
  // keep does not count as a leak.
  const int64_t free_before = e.tpo->BLK.MEMFREE;
  run(texts);
  EXPECT_EQ(e.tpo->BLK.MEMFREE, free_before) << "the texts of a failed run are released";
}

TEST_F(StatementExecutor, ABackwardJumpStopsOnInterruptOrTimeLimit) {
  // 1: PUSHN 1; 4: IFGOTO to 8; 6: GOTO back to 1 — a loop without end.
  List loop;
  // A jump counts from its operand word: 3 in word 5 leads to 8, just past the list, and -6 in
  // word 7 leads back to 1. IFGOTO jumps only when its condition is zero, so the pushed 1 falls
  // through to the GOTO every time.
  loop.num(1).op(kOpIfGoto, 3).op(kOpGoto, -6);
  host.interrupt_at = 3;
  EXPECT_EQ(run(loop).status, kExecUserInterrupt);
  EXPECT_EQ(e.tpo->STOPLATCH, 1) << "the reason is remembered";

  host.interrupt_at = 0;
  // The latch still holds the interrupt and has to be cleared, or the next run could stop for the
  // old reason instead of the time limit.
  e.tpo->STOPLATCH = 0;
  setMonotonicClockSource(fakeClock);
  g_clock = 50.0;
  MARKRUNSTART(e.tpo);
  // The run started at 50 and the clock now stands still at 80, so 30 seconds have gone by against
  // a limit of 20 before the loop even begins.
  g_clock = 80.0;
  e.tpo->TIMLIM = 20;
  EXPECT_EQ(run(loop).status, kExecTimeLimit);
}

TEST_F(StatementExecutor, ACodeWithoutAnOperationEndsTheRunAsAnError) {
  for (int32_t code : {12, 133, 200, -9}) {
    host.screen.clear();
    EXPECT_EQ(run(List{}.op(code, 0)).status, kExecIllegalCode) << code;
    EXPECT_TRUE(screenHas("? FATAL ERROR - ILLEGAL OP CODE:")) << code;
  }
  // The calls op(5) and op(6) only lay down the two operand words. The stop text 4 shows that
  // execution resumed right after them.
  EXPECT_EQ(run(List{}.op(1070).op(5).op(6).num(4).op(kOpStop, 0)).status, kExecStop)
      << "code 1070 is passed over with its two operands";
  EXPECT_EQ(stopText(), "4");
}

TEST_F(StatementExecutor, TheObjectiveBoundIsThatOfTheLastSolve) {
  e.tpo->SOLOBJ[kSolBound] = 41.5;
  ASSERT_EQ(run(List{}.op(128).op(kOpStop, 0)).status, kExecStop);
  EXPECT_EQ(stopText(), "41.5");
}

TEST_F(StatementExecutor, ReferencesResolveToValuesAndNames) {
  SetBuilder b(e);
  const int32_t s = b.declare("S", {}, 1);
  b.nameAttributes(s, {"V"});
  ASSERT_EQ(b.define(s, {"A", "B", "C"}), 0);
  const int32_t v = b.word(kLASTUB, s);
  putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, b.word(kINANTR, s) + 1, 2.5);
  List l;
  // A reference is pushed first and its subscripts follow. The first one yields the value of V for
  // member 2, the second the name of member 3, and the stop text joins them around the slash.
  l.op(kOpPshAtRef, v).num(2).str("/").op(kOpPshStRef, v).num(3).op(kOpStop, 0);
  ASSERT_EQ(run(l).status, kExecStop);
  EXPECT_EQ(stopText(), "2.5/C");
  EXPECT_EQ(run(List{}.num(7).str("DOUBLE").op(kOpPshAtRef, v).num(2).op(kOpApiSet, 3)).status, 0);
  ASSERT_EQ(e.tpo->APICOUNT, 1);
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->APIBLK, 3), 2.5);
  EXPECT_EQ(run(List{}.op(kOpPshAtRef, v).op(kOpStop, 0)).status, kExecNoElement)
      << "a reference without its subscript";
}

TEST_F(StatementExecutor, TextsJoinAndRepeatButTakeNoOtherArithmetic) {
  struct Case {
    const char *name;
    List list;
    int32_t status;
    const char *text;
  };
  // The count must stand before its text: 2 * 'ab' repeats, while 'ab' * 2 is refused. A count of
  // 0.5 yields no copy at all, which is an empty text and not an error.
  const Case cases[] = {
      {"2 * 'ab'", List{}.num(2).str("ab").op(kOpMul), kExecStop, "abab"},
      {"'ab' + 'cd'", List{}.str("ab").str("cd").op(kOpAdd), kExecStop, "abcd"},
      {"0.5 * 'ab'", List{}.num(0.5).str("ab").op(kOpMul), kExecStop, ""},
      {"'ab' - 'cd'", List{}.str("ab").str("cd").op(kOpSub), kExecTextArithmetic, ""},
      {"'ab' * 2", List{}.str("ab").num(2).op(kOpMul), kExecTextArithmetic, ""},
      {"@LOG('ab')", List{}.str("ab").op(55), kExecTextArithmetic, ""},
  };
  for (const Case &c : cases) {
    List list = c.list;
    // A refused list never reaches @STOP and leaves this field untouched, so without the blanks
    // the text of the case before would be read again.
    std::memset(e.tpo->MSGTEXT2, ' ', sizeof e.tpo->MSGTEXT2);
    EXPECT_EQ(run(list.op(kOpStop, 0)).status, c.status) << c.name;
    EXPECT_EQ(stopText(), c.text) << c.name;
  }
}

TEST_F(StatementExecutor, ADomainErrorIsDeferredInCalcAndSkippedInAnalysis) {
  List assign;
  // An assignment X = e is laid down in postfix as the row X - e, closed with kind 0. Here e is 6
  // / 0.
  assign.op(kOpBegRow).op(kOpPushV, kX).nums({6, 0}).op(kOpDiv).op(kOpSub).op(kOpEndRow, 0);
  EXPECT_EQ(run(assign).status, kExecUndefinedArithmetic);
  EXPECT_NE(state(kX), 6) << "the spoilt value is not assigned";
  EXPECT_EQ(run(List{}.nums({1, 0}).op(kOpDiv).op(kOpIfGoto, 1)).status, kExecUndefinedArithmetic)
      << "a spoilt condition reports its error";

  List row;
  row.op(kOpBegRow).nums({6, 0}).op(kOpDiv).op(kOpEndRow, kRowLess);
  // In the analysis the same division does not end the run: 6 / 0 counts as 6, and nothing is
  // written to the screen.
  const Outcome o = run(row, false);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.value, 6.0) << "the dividend stands";
  EXPECT_TRUE(host.screen.empty());
}

TEST_F(StatementExecutor, ACalcAssignmentFixesItsVariable) {
  List assign;
  assign.op(kOpBegRow).op(kOpPushV, kX).num(3).op(kOpSub).op(kOpEndRow, 0);
  EXPECT_EQ(run(assign).status, 0);
  EXPECT_EQ(value(kX), 3.0);
  EXPECT_EQ(state(kX), 6);
  // The run was given pass 1, yet the variable is recorded as fixed in pass 0. A row waits until
  // the pass after the one that fixed its variables, so a value from CALC can already serve the
  // first pass.
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt1], kX), 0) << "fixed in pass 0";
  EXPECT_EQ(e.tpo->NCALCASG, 1);

  List sum;
  // X + Y - 3 has two variables on the left side, so there is no single one to receive the value.
  sum.op(kOpBegRow).op(kOpPushV, kX).op(kOpPushV, kY).op(kOpAdd).num(3).op(kOpSub).op(kOpEndRow, 0);
  EXPECT_EQ(run(sum).status, kExecNotAssignment);
  List declaration;
  declaration.op(kOpPushV, kX);
  EXPECT_EQ(run(declare(declaration, -10)).status, kExecNotAssignment) << "no declarations in CALC";
}

TEST_F(StatementExecutor, SetChangesParametersByName) {
  struct Case {
    const char *name;
    List list;
    int32_t status;
    int32_t time_limit;
  };
  e.tpo->TIMLIM = 7;
  // The cases run in order on one record, so time_limit is what the parameter holds after each of
  // them. The refused ones leave the 100 of the first case: a name must match in full though in
  // either case, and 3e9 does not fit into 32 bits. Leaving out the value restores the default 0,
  // and 'DEFAULT' does so without naming the parameter.
  const Case cases[] = {
      {"@SET('timlim', 100)", List{}.str("timlim").num(100).op(kOpSet, 2), 0, 100},
      {"@SET('TIMLIMX', 1)", List{}.str("TIMLIMX").num(1).op(kOpSet, 2), kExecBadSet, 100},
      {"@SET(5, 1)", List{}.num(5).num(1).op(kOpSet, 2), kExecBadSet, 100},
      {"@SET('NOSUCH', 1)", List{}.str("NOSUCH").num(1).op(kOpSet, 2), kExecBadSet, 100},
      {"@SET('TIMLIM', 3e9)", List{}.str("TIMLIM").num(3e9).op(kOpSet, 2), kExecBadSet, 100},
      {"@SET('TIMLIM')", List{}.str("TIMLIM").op(kOpSet, 1), 0, 0},
      {"@SET('timlim', 9)", List{}.str("timlim").num(9).op(kOpSet, 2), 0, 9},
      {"@SET('DEFAULT')", List{}.str("DEFAULT").op(kOpSet, 1), 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(run(c.list).status, c.status) << c.name;
    EXPECT_EQ(e.tpo->TIMLIM, c.time_limit) << c.name;
  }
}

TEST_F(StatementExecutor, ApiSetAddsReplacesAndClearsByIdentifier) {
  // Entries are counted from 1 and take three numbers each: identifier, type (0 for INT, 1 for
  // DOUBLE) and value. The value of entry 2 would be at 3 * 1 + 3 = 6.
  const auto entry = [this](int32_t i, int32_t k) {
    return getBlkDbl(e.work, e.tpo, e.tpo->APIBLK, 3 * (i - 1) + k);
  };
  // Four refusals that must not leave an entry behind: a fractional identifier, an unknown type, a
  // negative identifier, and a lone word other than 'DEFAULT'.
  EXPECT_EQ(run(List{}.num(1.5).str("INT").num(3).op(kOpApiSet, 3)).status, kExecBadApiSet);
  EXPECT_EQ(run(List{}.num(12).str("LONG").num(3).op(kOpApiSet, 3)).status, kExecBadApiSet);
  EXPECT_EQ(run(List{}.num(-1).str("INT").num(3).op(kOpApiSet, 3)).status, kExecBadApiSet);
  EXPECT_EQ(run(List{}.str("NONE").op(kOpApiSet, 1)).status, kExecBadApiSet);
  EXPECT_EQ(e.tpo->APICOUNT, 0);
  EXPECT_EQ(run(List{}.num(12).str("int").num(3).op(kOpApiSet, 3)).status, 0);
  ASSERT_EQ(e.tpo->APICOUNT, 1);
  EXPECT_EQ(entry(1, 2), 0.0);
  EXPECT_EQ(run(List{}.num(12).str("DOUBLE").num(0.5).op(kOpApiSet, 3)).status, 0);
  ASSERT_EQ(e.tpo->APICOUNT, 1) << "the same identifier is replaced";
  EXPECT_EQ(entry(1, 2), 1.0);
  EXPECT_EQ(entry(1, 3), 0.5);
  EXPECT_EQ(run(List{}.str("default").op(kOpApiSet, 1)).status, 0);
  EXPECT_EQ(e.tpo->APICOUNT, 0);
}

TEST_F(StatementExecutor, DivertAppendsOrOverwritesAndWriteKeepsLongTexts) {
  zktest::TempFolder folder;
  const std::string path = folder.write("out.txt", "old;");
  const auto contents = [&] {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const auto divertAndWrite = [&](const char *mode, const std::string &text) {
    List l;
    l.str(path);
    if (mode != nullptr) l.str(mode);
    // @WRITE takes what is on the stack in the order it was pushed. Negative zero is written as 0
    // without a sign and 0.25 as 0.25, which gives the 00.25 at the end of each expected content.
    l.op(kOpDivert, mode != nullptr ? 2 : 1).str(text).num(-0.0).num(0.25).op(kOpWrite, 0);
    // The @DIVERT without arguments ends the diversion, so the file is complete when contents()
    // reads it and DIVDEPTH is back at 0.
    return run(l.op(kOpDivert, 0)).status;
  };
  EXPECT_EQ(divertAndWrite("a", "new;"), 0);
  EXPECT_EQ(contents(), "old;new;00.25");
  EXPECT_EQ(divertAndWrite("ab", "x"), 0);
  EXPECT_EQ(contents(), "x00.25") << "any mode but 'a' overwrites";
  const std::string long_text(2000, 'w');
  EXPECT_EQ(divertAndWrite(nullptr, long_text), 0);
  EXPECT_EQ(contents(), long_text + "00.25");
  EXPECT_EQ(e.tpo->DIVDEPTH, 0);

  EXPECT_EQ(run(List{}.num(1).op(kOpDivert, 1)).status, kExecNotText);
  EXPECT_EQ(run(List{}.str(folder.file("none/x.txt")).op(kOpDivert, 1)).status, kExecDivertOpen);
  EXPECT_EQ(run(List{}.str(std::string(799, 'n')).op(kOpDivert, 1)).status, kExecDivertOpen)
      << "a name that would be cut is refused";
}

TEST_F(StatementExecutor, FormatTakesItsArgumentsInEitherOrder) {
  struct Case {
    const char *name;
    List list;
    int32_t status;
    const char *text;
  };
  // The percent sign may be left out, and one leading blank is accepted but not two. Width 6 with
  // two decimals turns 3.14159 into 3.14 behind two blanks.
  const Case cases[] = {
      {"(3.14159, '6.2f')", List{}.num(3.14159).str("6.2f"), kExecStop, "  3.14"},
      {"('6.2f', 3.14159)", List{}.str("6.2f").num(3.14159), kExecStop, "  3.14"},
      {"(1, '%123.2f')", List{}.num(1).str("%123.2f"), kExecBadFormat, ""},
      {"('abc', '%5s')", List{}.str("abc").str("%5s"), kExecStop, "  abc"},
      {"(2, '  5.1f')", List{}.num(2).str("  5.1f"), kExecBadFormat, ""},
      {"(2, ' 5.1f')", List{}.num(2).str(" 5.1f"), kExecStop, "  2.0"},
      {"(2, 3)", List{}.num(2).num(3), kExecBadFormat, ""},
  };
  for (const Case &c : cases) {
    List list = c.list;
    std::memset(e.tpo->MSGTEXT2, ' ', sizeof e.tpo->MSGTEXT2);
    // The bar keeps blanks at the end of the formatted text visible, since stopText() would cut
    // them off.
    list.op(89).str("|").op(kOpAdd).op(kOpStop, 0);
    EXPECT_EQ(run(list).status, c.status) << c.name;
    if (c.status == kExecStop) {
      EXPECT_EQ(stopText(), std::string(c.text) + "|") << c.name;
    }
  }
}

TEST_F(StatementExecutor, NewlineMakesAtMost256LineEnds) {
  ASSERT_EQ(run(List{}.num(300).op(91).op(kOpStop, 0)).status, kExecStop);
  // A line end for the terminal takes two characters, so the 256 that remain of the 300 asked for
  // fill exactly 512. stopText() is not needed here because nothing but the line ends is of
  // interest.
  const std::string text(e.tpo->MSGTEXT2, 512);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 256);
  EXPECT_EQ(text.substr(0, 2), "\r\n") << "line ends for the terminal";
  // Code 90 turns the text into its length. The count 0.5 is cut to 0, so no line end is made and
  // the length is 0.
  ASSERT_EQ(run(List{}.num(0.5).op(91).op(90).op(kOpStop, 0)).status, kExecStop);
  EXPECT_EQ(stopText(), "0");
  EXPECT_EQ(run(List{}.str("x").op(91)).status, kExecNotNumber);
}

TEST_F(StatementExecutor, RankOrdersByTheKeysInTurn) {
  SetBuilder b(e);
  const int32_t s = b.declare("S", {}, 3);
  b.nameAttributes(s, {"R", "K1", "K2"});
  ASSERT_EQ(b.define(s, {"A", "B", "C"}), 0);
  const int32_t r = b.word(kLASTUB, s);
  // Attribute numbers are consecutive from r, and the variables lie member by member. K1 of member
  // 2 is therefore the first variable of the set plus 1 * 3 + 1 = 4.
  const auto var = [&](int32_t attribute, int32_t member) {
    return b.word(kINANTR, s) + (member - 1) * 3 + attribute - r;
  };
  struct Case {
    std::vector<double> k1;
    std::vector<double> k2;
    std::vector<double> ranks;
  };
  // In the first case K1 alone decides, as its values differ. In the second, C comes first with 0,
  // and A and B tie on 1, so K2 puts B with 4 before A with 5; the ranks are 3, 2, 1.
  const Case cases[] = {{{3, 1, 2}, {0, 0, 0}, {3, 1, 2}}, {{1, 1, 0}, {5, 4, 9}, {3, 2, 1}}};
  for (const Case &c : cases) {
    for (int32_t m = 1; m <= 3; ++m) {
      putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, var(r + 1, m), c.k1[m - 1]);
      putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, var(r + 2, m), c.k2[m - 1]);
    }
    List l;
    // The two words after the key count are the attribute numbers of the keys, in order of
    // importance, and not instructions.
    l.op(kOpPshAtRef, r).op(kOpRank, 2).op(r + 1).op(r + 2);
    ASSERT_EQ(run(l).status, 0);
    for (int32_t m = 1; m <= 3; ++m) {
      EXPECT_EQ(value(var(r, m)), c.ranks[m - 1]) << "member " << m;
      EXPECT_EQ(state(var(r, m)), 6);
    }
  }
}

TEST_F(StatementExecutor, StopOkBoxPauseAndReleaseTalkToTheUser) {
  EXPECT_EQ(run(List{}.str("x = ").num(2.5).op(kOpOkBox, 0)).status, 0);
  EXPECT_EQ(host.callsNamed({"SIGBOXF"}).back(), "SIGBOXF(x = 2.5)");
  host.pause_halt = 1;
  EXPECT_EQ(run(List{}.str("go on?").op(kOpPause, 0)).status, kExecUserInterrupt);
  EXPECT_EQ(host.pause_text, "go on?");
  putBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], kX, 6);
  EXPECT_EQ(run(List{}.op(kOpPushV, kX).op(kOpRelease)).status, 0);
  EXPECT_EQ(state(kX), 2);
  EXPECT_EQ(run(List{}.num(1).op(kOpRelease)).status, kExecBadRelease);
}

TEST_F(StatementExecutor, BoundDeclarationsNarrowInTurn) {
  struct Step {
    const char *name;
    double lower;
    int32_t code;
    double upper;
    int32_t status;
    double expect_lower;
    double expect_upper;
  };
  const double inf = e.tpo->BIGNUM;
  // The steps share X, so each starts from the interval left by the one before. After [-5, 5], the
  // bounds 0 and 10 narrow it to [0, 5]. The lower bound 6 then lies above 5, and 3 lies above its
  // own upper bound 1; both are refused and change nothing. @FREE does not widen a variable that
  // already has bounds.
  const Step steps[] = {
      {"@BND(-5, X, 5)", -5, -8, 5, 0, -5, 5},
      {"@BND(0, X, 10)", 0, -8, 10, 0, 0, 5},
      {"@BND(6, X, 10)", 6, -8, 10, kExecConflictingBounds, 0, 5},
      {"@BND(3, X, 1)", 3, -8, 1, kExecConflictingBounds, 0, 5},
      {"@FREE(X)", 0, -10, 0, 0, 0, 5},
      {"@BND(-1, X, 2e307)", -1, -8, 2e307, kExecBoundTooLarge, 0, 5},
  };
  for (const Step &s : steps) {
    List l;
    if (s.code == -8) l.num(s.lower).op(kOpPushV, kX).num(s.upper);
    if (s.code == -10) l.op(kOpPushV, kX);
    EXPECT_EQ(run(declare(l, s.code), false).status, s.status) << s.name;
    EXPECT_EQ(bounds(kX), std::make_pair(s.expect_lower, s.expect_upper)) << s.name;
  }
  List free_then_bound;
  free_then_bound.op(kOpPushV, kY);
  ASSERT_EQ(run(declare(free_then_bound, -10), false).status, 0);
  // The upper value below the lower one marks the variable as free and is no interval to intersect
  // with. That is why the @BND that follows sets -1 and 1 outright, where it would narrow ordinary
  // bounds.
  EXPECT_EQ(bounds(kY), std::make_pair(0.0, -inf)) << "a free variable's stored pair";
  EXPECT_EQ(state(kY), 1);
  List bound;
  bound.num(-1).op(kOpPushV, kY).num(1);
  ASSERT_EQ(run(declare(bound, -8), false).status, 0);
  EXPECT_EQ(bounds(kY), std::make_pair(-1.0, 1.0));

  List narrow;
  // A binary declaration intersects with the bounds already there: 0 to 1 within 0 to 0.5 leaves 0
  // to 0.5, and the integer mark is set on top.
  narrow.num(0).op(kOpPushV, kZ).num(0.5);
  ASSERT_EQ(run(declare(narrow, -8), false).status, 0);
  List binary;
  binary.op(kOpPushV, kZ);
  ASSERT_EQ(run(declare(binary, -11), false).status, 0);
  EXPECT_EQ(bounds(kZ), std::make_pair(0.0, 0.5));
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->GENINTBLK, kZ), 1);

  List wrong;
  wrong.num(1).num(2).num(3);
  EXPECT_EQ(run(declare(wrong, -8), false).status, kExecBadDomainUse);
  List text;
  text.num(1).op(kOpPushV, kX).str("a");
  EXPECT_EQ(run(declare(text, -8), false).status, kExecTextArithmetic);
}

TEST_F(StatementExecutor, OneSidedBoundsPrioritiesAndSemicontinuousRanges) {
  List lower;
  lower.op(kOpPushV, kX).num(-2);
  ASSERT_EQ(run(declare(lower, -13), false).status, 0);
  EXPECT_EQ(bounds(kX), std::make_pair(-2.0, e.tpo->BIGNUM));
  List upper;
  upper.op(kOpPushV, kX).num(8);
  ASSERT_EQ(run(declare(upper, -14), false).status, 0);
  EXPECT_EQ(bounds(kX), std::make_pair(-2.0, 8.0));
  List lower_again;
  lower_again.op(kOpPushV, kX).num(-5);
  ASSERT_EQ(run(declare(lower_again, -13), false).status, 0);
  EXPECT_EQ(bounds(kX), std::make_pair(-2.0, 8.0)) << "bounds once set only narrow";
  List other_pass;
  // Run as pass 2, a declaration succeeds but stores nothing, so Y keeps its default bounds.
  other_pass.op(kOpPushV, kY).num(4);
  ASSERT_EQ(run(declare(other_pass, -14), false, 2).status, 0);
  EXPECT_EQ(bounds(kY), std::make_pair(0.0, e.tpo->BIGNUM)) << "recorded in its own pass only";

  List priority;
  // 3e10 does not fit into 32 bits and is lowered to 2147483640 instead of being refused. An entry
  // of this list is a pair of variable and priority.
  priority.op(kOpPushV, kY).num(3e10);
  ASSERT_EQ(run(declare(priority, kOpPriority), false).status, 0);
  ASSERT_EQ(e.tpo->EXTABCNT[kPriorityList], 1);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->EXTABBLK[kPriorityList], 1), kY);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->EXTABBLK[kPriorityList], 2), 2147483640);
  List semic;
  semic.num(2).op(kOpPushV, kZ).num(9);
  ASSERT_EQ(run(declare(semic, -18), false).status, 0);
  ASSERT_EQ(e.tpo->EXTABCNT[kSemicontinuousList], 1);
  EXPECT_EQ(getBlkDbl(e.work, e.tpo, e.tpo->EXTABBLK[kSemicontinuousList], 3), 9.0);
  EXPECT_EQ(bounds(kZ), std::make_pair(0.0, e.tpo->BIGNUM)) << "the bounds stay";
}

TEST_F(StatementExecutor, WarnShowsItsTextWhenTheConditionHolds) {
  List holds;
  holds.str("too big").num(1);
  EXPECT_EQ(run(declare(holds, -12), false).warn, 0);
  EXPECT_EQ(host.warn_text, "too big");
  List pending;
  // X has no fixed value yet, so the condition cannot be decided. The run reports -1, and the host
  // still holds the text of the warning before.
  pending.str("later").op(kOpPushV, kX);
  EXPECT_EQ(run(declare(pending, -12), false).warn, -1);
  EXPECT_EQ(host.warn_text, "too big");
  List bad;
  bad.num(1).num(1);
  EXPECT_EQ(run(declare(bad, -12), false).status, kExecBadWarn);
}

TEST_F(StatementExecutor, ADeclarationNotClosedAsCompiledIsRefused) {
  for (const auto &[code, status] : {std::pair{kOpWarn, kExecBadWarn},
                                     {kOpBnd, kExecBadDomainUse},
                                     {kOpGin, kExecBadDomainUse}}) {
    List l;
    // Zeros stand in the two words where declare() puts the closing NOP and its token. The
    // operands alone do not make a valid declaration.
    l.str("t").num(0).num(1).op(code).op(0).op(0).op(kOpEndRow, kRowDeclare);
    EXPECT_EQ(run(l, false).status, status) << code;
  }
}

TEST_F(StatementExecutor, SetLabelsAreNormalisedAndKeepTheirType) {
  struct Step {
    const char *name;
    int32_t code;
    const char *label;
    int32_t variable;
    int32_t status;
  };
  // 'set a' and 'SET,A' become the same label, so Y joins the set of X, and using that label for
  // @SOS1 clashes with its type. The refused step adds neither a set nor a member, which leaves
  // two sets with three members.
  const Step steps[] = {
      {"@CARD('set a', X)", -22, "set a", kX, 0},
      {"@CARD('SET,A', Y)", -22, "SET,A", kY, 0},
      {"@SOS1('SET,A', Z)", -19, "SET,A", kZ, kExecSosTypeClash},
      {"@SOS2('S2', Z)", -20, "S2", kZ, 0},
  };
  for (const Step &s : steps) {
    List l;
    l.str(s.label).op(kOpPushV, s.variable);
    EXPECT_EQ(run(declare(l, s.code), false).status, s.status) << s.name;
  }
  EXPECT_EQ(e.tpo->SOSNAMES.COUNT, 2);
  EXPECT_EQ(e.tpo->EXTABCNT[kSosMemberList], 3);
  List cardinality;
  // With a number in place of a variable, @CARD gives the set its cardinality and adds no member.
  cardinality.str("set a").num(2);
  EXPECT_EQ(run(declare(cardinality, -22), false).status, 0);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->EXTABBLK[kSosSetTable], 2), 2);
  EXPECT_EQ(run(declare(cardinality, -22), false).status, kExecBadDomainUse) << "given once";
  List number_label;
  number_label.num(1).op(kOpPushV, kX);
  EXPECT_EQ(run(declare(number_label, -19), false).status, kExecSosLabelNotText);
  List long_label;
  long_label.str(std::string(65, 'L')).op(kOpPushV, kX);
  EXPECT_EQ(run(declare(long_label, -19), false).status, kExecSosLabelTooLong);
}

TEST_F(StatementExecutor, AnalysisFindsRowsAndRefusesASecondObjective) {
  List objective;
  objective.op(kOpBegRow).op(kOpRowName, 7).op(kOpPushV, kX).op(kOpPushV, kY).op(kOpAdd);
  objective.op(kOpEndRow, kRowMaximize);
  const Outcome first = run(objective, false);
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.definitions, 1);
  EXPECT_EQ(first.objective, 1);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], 1), 7);
  EXPECT_EQ(e.tpo->EXRUNCNT[kRowVariableList], 2) << "the row uses X and Y";
  EXPECT_EQ(mark_count_, 0);
  // The Outcome starts at 0 again, so it is the model record that remembers the first objective.
  EXPECT_EQ(run(objective, false).status, kExecTwoObjectives);
}

TEST_F(StatementExecutor, ARowWaitsForTheVariablesOfItsCondition) {
  // BEGROW, condition X > 0 on X not fixed yet, IFGOTO past the row, then the row itself.
  List row;
  row.op(kOpBegRow).op(kOpBegCnd).op(kOpPushV, kX).num(0).op(kOpCmpGt).op(kOpEndCnd);
  // The offset 5 counts from the operand word over PUSHV and ENDROW with two words each, so a
  // false condition lands just behind the row.
  row.op(kOpIfGoto, 5).op(kOpPushV, kY).op(kOpEndRow, kRowLess);
  Outcome o = run(row, false, 1);
  EXPECT_EQ(o.unfinished, -1);
  EXPECT_EQ(o.definitions, 0);
  // These three lines imitate what fixing X in pass 2 leaves in the record: the value, state 6 and
  // the pass number.
  putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, kX, 1.0);
  putBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarStatus], kX, 6);
  putBlkInt(e.work, e.tpo, e.tpo->VARIBLK[kVarInt1], kX, 2);
  o = run(row, false, 2);
  EXPECT_EQ(o.definitions, 0) << "X was fixed in pass 2: the row comes in pass 3";
  o = run(row, false, 3);
  EXPECT_EQ(o.definitions, 1);
  EXPECT_EQ(o.unfinished, 0);
}

// The operands of a model action that cannot be handed to the dispatcher end the section.
// (tests/engine/calc: the actions that reach it, on a compiled model.)
TEST_F(StatementExecutor, ModelActionOperandsThatCannotBeHandedOverAreRefused) {
  EXPECT_EQ(run(List{}.str("7").op(kOpPushSubm, 2).op(kOpGenScen, 2)).status, kExecBadAction)
      << "a text as the scenario";
  // The list ends with the length word 900, so the refusal has to rest on the length alone.
  EXPECT_EQ(run(List{}.op(kOpSmps, 0).op(900)).status, kExecBadAction)
      << "a name longer than the line buffer is refused, not cut";
  EXPECT_EQ(run(List{}.num(7).num(2).op(kOpGenScen, 2)).status, kExecBadAction)
      << "a number among the submodel references";
}

TEST_F(StatementExecutor, TheTimeAllowanceCountsFromTheRunStartOnTheMonotonicClock) {
  setMonotonicClockSource(fakeClock);
  g_clock = 86390.0;  // just before midnight: the time of day plays no part
  MARKRUNSTART(e.tpo);
  g_clock += 100.0;
  e.tpo->TATSLV = 10;
  struct Case {
    int32_t time_limit;
    int32_t expected;
  };
  // 100 seconds have passed since the run began, and the allowance of 10 is added to them, giving
  // 110. TIMLIM counts from the same start: 0 means no limit, 500 is cut to 110, and 60 stays
  // because it is the smaller one.
  const Case cases[] = {{0, 110}, {500, 110}, {60, 60}};
  for (const Case &c : cases) {
    e.tpo->TIMLIM = c.time_limit;
    EXPECT_EQ(calcSolveTimeLimit(e.tpo), c.expected) << c.time_limit;
  }
  for (const Case &c : cases) {
    e.tpo->TIMLIM = c.time_limit;
    ASSERT_EQ(run(List{}.op(kOpSolve, 0)).status, 0);
    EXPECT_EQ(e.tpo->TIMLIM, c.time_limit) << "the working limit is put back";
  }
  e.tpo->TATSLV = 0;
  EXPECT_EQ(calcSolveTimeLimit(e.tpo), 60) << "without an allowance the limit stands";
}

// The clock passes the time limit while @SOLVE runs (here on a record without a model, so the
// dispatcher only says so): the section goes on unless KILLSC asks to stop; an interrupt always
// stops it.
TEST_F(StatementExecutor, ALimitReachedBySolveStopsTheSectionOnlyWhenAsked) {
  // Any two readings lie at least 100 seconds apart, so the limit of 5 is exceeded however often
  // the clock is read.
  setMonotonicClockSource(hurriedClock);
  e.tpo->TIMLIM = 5;
  List l;
  l.op(kOpSolve, 0).str("after").op(kOpStop, 0);
  e.tpo->KILLSC = 0;
  EXPECT_EQ(run(l).status, kExecStop) << "the statements after the solve run";
  EXPECT_EQ(e.tpo->STOPLATCH, 0);
  e.tpo->KILLSC = 1;
  EXPECT_EQ(run(l).status, kExecTimeLimit);
  // With the latch cleared, the limit switched off and KILLSC at 0, the interrupt is the only
  // reason left to stop.
  e.tpo->STOPLATCH = 0;
  e.tpo->TIMLIM = 0;
  e.tpo->KILLSC = 0;
  host.interrupt = 1;
  EXPECT_EQ(run(l).status, kExecUserInterrupt);
  host.interrupt = 0;
}

TEST_F(StatementExecutor, TheDebuggingStatementRunsTheDebuggerAndTheSectionGoesOn) {
  List l;
  l.op(kOpDebug, 0).str("after").op(kOpStop, 0);
  EXPECT_EQ(run(l).status, kExecStop);
  EXPECT_TRUE(screenHas("There is no current model."));
  EXPECT_FALSE(screenHas("not yet available"));
}

TEST_F(StatementExecutor, TheInterpreterEvaluatesMembershipConditions) {
  const ConditionEvaluator installed = e.tpo->SERVICES.evaluate_condition;
  ASSERT_EQ(installed, evaluateSetCondition) << "INIT gives the engine the interpreter's";
  struct Case {
    List code;
    int32_t status;
    double value;
  };
  // The code is in postfix. Dividing by zero gives status 5 here and does not let the dividend
  // stand, as the analysis does.
  const Case cases[] = {{List{}.nums({2, 3}).op(kOpAdd), 0, 5.0},
                        {List{}.nums({1, 0}).op(kOpDiv), 5, 0.0}};
  for (const Case &c : cases) {
    const auto n = static_cast<int32_t>(c.code.w.size());
    const int32_t blk = e.alloc(kTypeInt, n);
    for (int32_t i = 1; i <= n; ++i) putBlkInt(e.work, e.tpo, blk, i, c.code.w[i - 1]);
    const int32_t first = 1;
    const int32_t zero = 0;
    // Starting values that neither case expects, so an output the evaluator did not set is
    // noticed.
    int32_t status = -1;
    double guide = 0.0;
    double value = -1.0;
    installed(e.work, e.tpo, &blk, &first, &n, nullptr, &zero, nullptr, &zero, &zero, &status,
              &guide, &value);
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
