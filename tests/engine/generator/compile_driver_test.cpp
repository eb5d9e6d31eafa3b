// The compile driver on whole model texts: end-to-end compilation, the regeneration tests, the
// choice of syntax, the stops and errors with their messages, the duplicate-member check, the
// messages of calculation runs and the structural run of one expression.
#include "engine/generator/compile_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/message_catalogue.h"
#include "engine/core/model_outline.h"
#include "engine/core/model_tables.h"
#include "engine/core/model_text.h"
#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/generator/generation_snapshot.h"
#include "engine/generator/stop_requests.h"
#include "engine/language/ilist.h"
#include "engine/language/text_snapshot.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "tests/engine/set_builder.h"

namespace {

// Shared base of the compile tests. load() only enters a text and compile() runs the driver on it;
// messages() and screen() both read the lines that the recording host collected, so a test that
// needs the wording must look at screen() before messages() empties it.
class CompileDriver : public ::testing::Test {
 protected:
  // messages() recognises a message by its header line, so without this setting the numbers could
  // not be read back.
  void SetUp() override { e.tpo->ERRDLG = 0; }  // message headers on the screen
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on with an
  // incomplete text.
  void load(const std::vector<std::string> &lines) {
    ASSERT_EQ(startModelText(e.work, e.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      ASSERT_EQ(appendModelLine(e.work, e.tpo, l), TextStatus::kDone);
    }
  }
  // COMPILE takes the outline argument by address. The default 0 is a plain compile; the outline
  // test passes 2 and then reads the outline objects.
  int32_t compile(int32_t outline = 0) { return COMPILE(e.work, e.tpo, &outline); }
  // The numbers of the messages shown since the last call.
  std::vector<int32_t> messages() {
    std::vector<int32_t> out;
    for (const std::string &line : host.screen) {
      // The prefix is 13 characters long, so substr(13) begins right behind the colon; stoi skips
      // blanks there and stops at the first character that is not a digit.
      if (line.rfind(" [Error Code:", 0) == 0) out.push_back(std::stoi(line.substr(13)));
    }
    // Emptying the screen limits the next call to messages shown after this one. Several tests
    // call messages() just for that and drop the result.
    host.screen.clear();
    return out;
  }
  // Compiles the lines from a fresh text snapshot; the compile must fail with `message` as the
  // last message shown. `label` names the case in a failure.
  void expectRefused(const std::vector<std::string> &lines, int32_t message,
                     const std::string &label) {
    // Clearing the snapshot block makes the driver treat the text as not yet compiled, so that a
    // case does not depend on what the previous one left.
    e.tpo->TXTSNAPBLK[kSnapCompile] = 0;
    load(lines);
    // Drops messages of earlier compiles, so that the last one found below belongs to this text.
    messages();
    EXPECT_EQ(compile(), kFalse) << label;
    const auto shown = messages();
    ASSERT_FALSE(shown.empty()) << label;
    EXPECT_EQ(shown.back(), message) << label;
  }
  std::string screen() const {
    std::string all;
    for (const std::string &line : host.screen) all += line + "\n";
    return all;
  }

  TestEngine e{600000};
  RecordingHost host;
};

const std::vector<std::string> kModel = {"MODEL:",
                                         "SETS:",
                                         "  PLANT / A B C /: CAP, SHIP;",
                                         "ENDSETS",
                                         "MAX = @SUM(PLANT(I): SHIP(I));",
                                         "@FOR(PLANT(I): SHIP(I) <= CAP(I));",
                                         "TOTAL + 1 >= 2;",
                                         "END"};

// Follows one model through a first compile, a repeat that must do nothing and a recompile after
// an edit. The steps build on each other and cannot be reordered.
TEST_F(CompileDriver, WholeModelEndToEndAndAgainAsNoOp) {
  e.tpo->MREGEN = 0;  // the default, 2, compiles every time
  load(kModel);
  EXPECT_EQ(NEEDTOCOMPILE(e.work, e.tpo), kTrue);
  ASSERT_EQ(compile(), kTrue) << screen();
  EXPECT_TRUE(messages().empty()) << screen();
  // One expression per call that wrote words: the line marks of the header and the sets
  // section, the objective, the loop and the row.
  std::vector<int32_t> first_codes;
  // Expressions are numbered from 1, and expressionStart gives the position of the first word of
  // each, whose code tells what kind of statement it is.
  for (int32_t k = 1; k <= e.tpo->NUMEXP; ++k) {
    first_codes.push_back(ilistWord(e.work, e.tpo, expressionStart(e.work, e.tpo, k)));
  }
  EXPECT_EQ(first_codes, (std::vector<int32_t>{kOpLineMark, kOpBegRow, kOpBegFor, kOpBegRow}));
  EXPECT_EQ(e.tpo->NVARS, 7) << "two attributes of three members and TOTAL";
  EXPECT_EQ(e.tpo->NSETS, 1);
  EXPECT_EQ(setMembers(e.work, e.tpo, 1), 3);
  EXPECT_EQ(e.tpo->INSCAP, e.tpo->NUMINS) << "the instruction list is trimmed";
  // The start table has one entry more than there are expressions. With four expressions, entry 5
  // points just past the last word, so the end of an expression can be found from the start of the
  // next.
  EXPECT_EQ(expressionStart(e.work, e.tpo, 5), e.tpo->NUMINS + 1);
  EXPECT_EQ(e.tpo->CMPRUN, 0);
  EXPECT_EQ(e.tpo->TXTSNAPLEN[kSnapCompile], modelTextLength(e.work, e.tpo));
  EXPECT_EQ(NEEDTOCOMPILE(e.work, e.tpo), kTrue) << "the parameters were never recorded";
  // An up-to-date answer needs both records: the text snapshot, which the compile has just taken,
  // and the parameter snapshot, which it does not take itself.
  PARSNAP(e.tpo);  // as the generation of the model does
  EXPECT_EQ(NEEDTOCOMPILE(e.work, e.tpo), kFalse);
  EXPECT_TRUE(host.callsNamed({"MARKASZUNKAMODEL"}).empty())
      << "a model that begins with MODEL: is not asked about";

  // Unchanged text: nothing is compiled again, the compiled model stays as it is.
  host.calls.clear();
  const int32_t words = e.tpo->NUMINS;
  const int32_t polls = host.interrupt_polls;
  // A planted mark: a compile would write kOpLineMark here again, so finding 12345 afterwards
  // proves that the instruction list was left alone.
  setIlistWord(e.work, e.tpo, 1, 12345);
  ASSERT_EQ(compile(), kTrue);
  EXPECT_EQ(ilistWord(e.work, e.tpo, 1), 12345);
  EXPECT_EQ(e.tpo->NUMINS, words);
  EXPECT_EQ(host.interrupt_polls, polls) << "nothing polled for the stop requests";

  // A changed line compiles again.
  ASSERT_EQ(appendModelLine(e.work, e.tpo, "! a comment after END;"), TextStatus::kDone);
  EXPECT_EQ(NEEDTOCOMPILE(e.work, e.tpo), kTrue);
  ASSERT_EQ(compile(), kTrue) << screen();
  EXPECT_EQ(ilistWord(e.work, e.tpo, 1), kOpLineMark);
  EXPECT_EQ(e.tpo->NUMEXP, 4);
}

// Starts from a model whose text and parameters are both recorded, then changes one setting at a
// time. MREGEN 2 and LOWMEM 1 each force a compile by themselves; NEXTINPUT, the count of links
// that read outside data, matters under MREGEN 1 but not under MREGEN 0.
TEST_F(CompileDriver, RegenerationTests) {
  load({"MAX = X;", "END"});
  ASSERT_EQ(compile(), kTrue);
  PARSNAP(e.tpo);
  struct Case {
    const char *what;
    int32_t mregen, lowmem, external, answer;
  };
  const Case cases[] = {
      {"unchanged", 0, 0, 0, kFalse},
      {"MREGEN 2", 2, 0, 0, kTrue},
      {"LOWMEM 1", 0, 1, 0, kTrue},
      {"MREGEN 1 without outside data", 1, 0, 0, kFalse},
      {"MREGEN 1 with outside data", 1, 0, 1, kTrue},
      {"MREGEN 0 with outside data", 0, 0, 1, kFalse},
  };
  for (const Case &c : cases) {
    e.tpo->MREGEN = c.mregen;
    e.tpo->LOWMEM = c.lowmem;
    e.tpo->NEXTINPUT = c.external;
    EXPECT_EQ(NEEDTOCOMPILE(e.work, e.tpo), c.answer) << c.what;
  }
  // The last case leaves NEXTINPUT at 1, so the settings are put back before the generation test
  // is tried on its own.
  e.tpo->MREGEN = e.tpo->LOWMEM = e.tpo->NEXTINPUT = 0;
  EXPECT_EQ(NEEDTOGENERATE(e.work, e.tpo), kTrue) << "never generated";
  // Records the present text as the generated one, so that the next answer no longer comes from a
  // missing snapshot and FORCEGEN is what is being tested.
  SAVTXT(e.work, e.tpo, &e.tpo->TXTSNAPBLK[kSnapGenerate], &e.tpo->TXTSNAPLEN[kSnapGenerate]);
  e.tpo->FORCEGEN = 1;
  EXPECT_EQ(NEEDTOGENERATE(e.work, e.tpo), kTrue) << "forced";
}

// Checks when the host is asked about the syntax. A text such as MAX 2X+3Y, without the equals
// sign after MAX, raises the question in either letter case; MAX = X; does not, whatever its
// blanks and case.
TEST_F(CompileDriver, SyntaxDetection) {
  struct Case {
    std::vector<std::string> lines;
    bool asks;
  };
  const Case cases[] = {
      {{"MAX 2X+3Y", "ST", "X+Y<=4", "END"}, true},
      {{"max 2x+3y", "st", "x+y<=4", "end"}, true},
      {{"! only a comment;"}, true},
      {{"MAX = X;"}, false},
      {{"  mIn  = X;"}, false},
      {{"X>=1;"}, false},
      {{"!;"}, false},
  };
  for (const Case &c : cases) {
    // ROWSYNTAX and the snapshot carry over from one compile to the next, so both are reset to
    // give each text a fresh decision.
    e.tpo->ROWSYNTAX = 0;
    e.tpo->TXTSNAPBLK[kSnapCompile] = 0;
    load(c.lines);
    host.calls.clear();
    // The result is dropped on purpose: what counts here is whether the question was put, not
    // whether the text compiles.
    compile();
    EXPECT_EQ(host.callsNamed({"MARKASZUNKAMODEL"}).size(), c.asks ? 1u : 0u) << c.lines[0];
    EXPECT_EQ(e.tpo->ROWSYNTAX, 0) << "the host said no";
  }
}

TEST_F(CompileDriver, RowSyntaxModelWhenTheHostConfirms) {
  // This time the host answers yes, which the driver records in ROWSYNTAX and SYNTAXONCE.
  host.row_syntax_answer = 1;
  load({"MAX 3 X + 2 Y", "ST", "X + Y <= 4", "END", "INT X"});
  ASSERT_EQ(compile(), kTrue) << screen();
  EXPECT_EQ(e.tpo->ROWSYNTAX, 1);
  EXPECT_EQ(e.tpo->SYNTAXONCE, 1);
  EXPECT_EQ(e.tpo->NUMEXP, 3);
  EXPECT_EQ(e.tpo->NVARS, 2);
  // INT X stands after END and is still compiled, as the third expression beside the objective and
  // the row. Its words close the list: kOpBin third from the end and kRowDeclare as the very last.
  EXPECT_EQ(ilistWord(e.work, e.tpo, e.tpo->NUMINS), kRowDeclare);
  EXPECT_EQ(ilistWord(e.work, e.tpo, e.tpo->NUMINS - 2), kOpBin);
}

TEST_F(CompileDriver, FailuresAndTheirMessages) {
  struct Case {
    std::vector<std::string> lines;
    int32_t message;
  };
  const Case cases[] = {
      {{"MAX = (X + 1;", "END"}, 12},
      {{"MAX = X +;", "END"}, 11},
      {{"SETS:", "S / A B A /;", "ENDSETS", "MAX = X;", "END"}, 315},
  };
  for (const Case &c : cases) {
    expectRefused(c.lines, c.message, c.lines[0]);
    // Had the failed text been recorded, the next call would take the broken model for an
    // up-to-date one. CMPRUN must also be back at 0, or the driver would still count as running.
    EXPECT_EQ(NEEDTOCOMPILE(e.work, e.tpo), kTrue) << "no snapshot after a failure";
    EXPECT_EQ(e.tpo->CMPRUN, 0);
  }
}

// The message is put together from the member, a fixed phrase and the set. The three parts are
// looked for separately, so the test does not depend on how the lines are broken.
TEST_F(CompileDriver, DuplicateMemberNamesTheMemberAndTheSet) {
  load({"SETS:", "WAREHOUSE / NORTH SOUTH NORTH /;", "ENDSETS", "MAX = X;", "END"});
  EXPECT_EQ(compile(), kFalse);
  EXPECT_NE(screen().find("NORTH"), std::string::npos) << screen();
  EXPECT_NE(screen().find("appears more than once in set"), std::string::npos);
  EXPECT_NE(screen().find("WAREHOUSE"), std::string::npos);
}

TEST_F(CompileDriver, NoModelAndInterrupt) {
  // With no text entered the compile counts as successful, although message 5 is shown; callers
  // cannot take kTrue as proof that there is a model.
  EXPECT_EQ(compile(), kTrue);
  EXPECT_EQ(messages(), std::vector<int32_t>{5});
  load({"MAX = X;", "END"});
  // The host reports an interrupt at the next poll. The compile then fails with message 73, and
  // STOPLATCH keeps the reason for the stop.
  host.interrupt = 1;
  EXPECT_EQ(compile(), kFalse);
  EXPECT_EQ(messages(), std::vector<int32_t>{73});
  EXPECT_EQ(e.tpo->STOPLATCH, kStopInterrupt);
}

// Calls CHKSETMEM directly on sets made by the builder. LINKS is derived from S twice and lists
// its members explicitly, (A,B) and (B,A), which gives it a sorted block in kSETDNS; the check
// walks that block and compares neighbours.
TEST_F(CompileDriver, DerivedSetDuplicates) {
  SetBuilder sets{e};
  const int32_t s = sets.declare("S", {}, 0);
  const int32_t l = sets.declare("LINKS", {s, s}, 0);
  ASSERT_EQ(sets.define(s, {"A", "B"}), 0);
  ASSERT_EQ(sets.define(l, {"A", "B", "B", "A"}), 0);
  EXPECT_EQ(CHKSETMEM(e.work, e.tpo), kFalse);
  ASSERT_GT(sets.word(kSETDNS, l), 0);
  // Member 2 made equal to member 1: the sorted neighbours are equal.
  const int32_t first = sets.word(kINXNTR, l);
  // Each member of LINKS takes two words, one index per parent, so member 2 sits at first + 2 and
  // first + 3. Writing 1 and 2 there turns (B,A) into (A,B), the same as member 1.
  putBlkInt(e.work, e.tpo, e.tpo->NDRVEL, first + 2, 1);
  putBlkInt(e.work, e.tpo, e.tpo->NDRVEL, first + 3, 2);
  EXPECT_EQ(CHKSETMEM(e.work, e.tpo), kTrue);
  EXPECT_EQ(messages(), std::vector<int32_t>{315});
  // MSGTEXT2 is read with its length from MSGINT[1] and not up to a closing zero; MSGINT[2]
  // carries the number of the set.
  EXPECT_EQ(std::string(e.tpo->MSGTEXT2, static_cast<size_t>(e.tpo->MSGINT[1])), "(A,B)");
  EXPECT_EQ(e.tpo->MSGINT[2], l);
  // A sparse set with members but no sorted block is an internal error, not a crash.
  int32_t sorted = sets.word(kSETDNS, l);
  // The block is released through a copy of its number, and the table entry is then set to 0 so
  // that it does not go on naming a released block.
  RLSBLK(e.tpo, &sorted);
  sets.put(kSETDNS, l, 0);
  EXPECT_EQ(CHKSETMEM(e.work, e.tpo), kTrue);
  // The wording has to be checked first, because messages() on the next line empties the screen.
  EXPECT_NE(screen().find("UNSORTED SPARSE SET"), std::string::npos);
  EXPECT_EQ(messages(), std::vector<int32_t>{172});
}

TEST_F(CompileDriver, RunErrorMessages) {
  struct Case {
    int32_t code, message;
  };
  // Code 22 has no message of its own and gives 0. Codes outside the known ones, such as -3, 0 and
  // 108, fall back to 172, the number that the unsorted set above is also reported under.
  const Case cases[] = {{1, 65},    {18, 225}, {30, 258}, {32, 90},  {33, 109}, {22, 0},
                        {107, 47},  {6, 172},  {7, 172},  {14, 172}, {17, 104}, {0, 172},
                        {108, 172}, {-3, 172}, {100, 85}, {106, 149}};
  for (const Case &c : cases) EXPECT_EQ(runErrorMessage(c.code), c.message) << c.code;
  const int32_t code = 30;
  // XECMSG may be called in the middle of a compile, so it must leave the running mark as it found
  // it.
  e.tpo->CMPRUN = 1;
  XECMSG(e.work, e.tpo, &code);
  EXPECT_EQ(messages(), std::vector<int32_t>{258});
  EXPECT_EQ(e.tpo->CMPRUN, 1);
}

// A structural run that records what a calculation section left to it: the expression count,
// the first word of its stretch and whether the sets were evaluated; it answers g_run_error.
int32_t g_runs = 0, g_run_calc = 0, g_run_numexp = 0, g_run_first = 0, g_run_error = 0,
        g_sets_ready = 0;
std::vector<int32_t> g_run_words;  // the stretch of the last run without its line marks
// Stands in for the statement executor. The signature has no place for a test's own data, so the
// findings go to globals, which the tests read after the compile.
void calcRun(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last,
             const int32_t *calc, const int32_t *, int32_t *, int32_t *, int32_t *, int32_t *,
             int32_t *, int32_t *, int32_t *, int32_t *status) {
  ++g_runs;
  g_run_calc = *calc;
  g_run_numexp = tpo->NUMEXP;
  g_run_first = *first;
  g_sets_ready = setTableInt(work, tpo, 1, kSETEVL);
  g_run_words.clear();
  // The stretch includes both ends: *last is the position of the final word, not the one behind
  // it.
  for (int32_t p = *first; p <= *last; ++p) {
    const int32_t word = ilistWord(work, tpo, p);
    if (word == kOpLineMark) {
      // A line mark takes two words, its code and one operand, and this extra step skips the
      // operand. Jump distances in the words still count these pairs, which is why the jump tests
      // correct for them.
      ++p;
    } else {
      g_run_words.push_back(word);
    }
  }
  *status = g_run_error;
}

class CalcSections : public CompileDriver {
 protected:
  void SetUp() override {
    CompileDriver::SetUp();
    // Installed anew for each test, because the engine is new each time and the compile driver
    // reaches the executor through this service.
    e.tpo->SERVICES.structural_run = calcRun;
    // The globals outlive a test, so counts and the error answer are cleared here. g_run_words
    // needs no clearing, since each run empties it first.
    g_runs = g_run_calc = g_run_numexp = g_run_first = g_run_error = g_sets_ready = 0;
  }
};

TEST_F(CalcSections, RunOnceWhenReachedAndLeaveNoWords) {
  // The section stands between the objective and a row, so at the time it runs the list holds two
  // expressions: the marks of the sets section and the objective. The row becomes the third.
  load({"SETS:", "S / A B /: V;", "ENDSETS", "MAX = X;", "CALC:", "X = 1;",
        "@FOR(S(I): V(I) = X + 1);", "ENDCALC", "X + Y <= 4;", "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(g_run_calc, kTrue) << "a calculation section runs in CALC mode";
  EXPECT_EQ(g_sets_ready, 1) << "the sets are evaluated before the section runs";
  EXPECT_EQ(g_run_numexp, 2) << "the section is off the list while it runs";
  EXPECT_EQ(e.tpo->NUMEXP, 3);
  // The row after the section begins where the section's words began.
  EXPECT_EQ(expressionStart(e.work, e.tpo, 3), g_run_first);
  EXPECT_EQ(ilistWord(e.work, e.tpo, g_run_first), kOpBegRow);
  EXPECT_EQ(expressionStart(e.work, e.tpo, 4), e.tpo->NUMINS + 1);

  g_run_error = 30;
  // The text is unchanged, so without clearing the snapshot the driver would skip the compile and
  // the executor would not be called. Error 30 then comes back as message 258, the pair listed in
  // the table of run errors.
  e.tpo->TXTSNAPBLK[kSnapCompile] = 0;
  messages();
  EXPECT_EQ(compile(), kFalse);
  EXPECT_EQ(messages(), std::vector<int32_t>{258});
}

// A submodel is stored as two entries of SUBMPTR, its first and last expression, so number k uses
// entries 2k - 1 and 2k. A covers expressions 2 to 4. B is empty and holds 5 and 4: a loop from
// first to last then does nothing.
TEST_F(CalcSections, SubmodelIsTheRangeOfItsStatements) {
  load({"MAX = X;", "SUBMODEL A:", "X >= 1;", "Y >= 2;", "X + Y <= 9;", "ENDSUBMODEL",
        "SUBMODEL B:", "ENDSUBMODEL", "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  ASSERT_EQ(e.tpo->NUMSUBM, 2);
  EXPECT_EQ(nameTableEntry(e.work, e.tpo, e.tpo->SUBNAMES, 1), "A");
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SUBMPTR, 1), 2);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SUBMPTR, 2), 4);
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SUBMPTR, 3), 5) << "an empty submodel";
  EXPECT_EQ(getBlkInt(e.work, e.tpo, e.tpo->SUBMPTR, 4), 4);
  int32_t kind = 0, entry = 0;
  FNDSYM(e.work, e.tpo, "B", &kind, &entry);
  EXPECT_EQ(kind, kSymSubmodel);
  EXPECT_EQ(entry, 2);
}

// A command lists the count of its submodels and then their numbers: @SOLVE() gives 0, @SOLVE( A,
// B) gives 2, 1, 2 and @GEN( B) gives 1, 2. The submodels must be declared before the section, as
// it is run as soon as it has been read.
TEST_F(CalcSections, ScriptCommandWords) {
  load({"SUBMODEL A:", "X >= 1;", "ENDSUBMODEL", "SUBMODEL B:", "Y >= 1;", "ENDSUBMODEL", "CALC:",
        "@SOLVE();", "@SOLVE( A, B);", "@GEN( B);", "@SMPS( 'f.smps', A);", "ENDCALC", "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  ASSERT_EQ(g_runs, 1);
  const std::string file = "f.smps";
  // Texts are packed four characters to a word after their length. Six characters fill one and a
  // half words, and starting from zeros sets the two unused bytes to what the compiler leaves
  // there.
  int32_t packed[2] = {0, 0};
  std::memcpy(packed, file.data(), file.size());
  EXPECT_EQ(g_run_words,
            (std::vector<int32_t>{kOpSolve, 0, kOpSolve, 2, 1, 2, kOpGen, 1, 2, kOpBegRow, kOpSmps,
                                  1, 6, packed[0], packed[1], 1, kOpEndRow, kRowScript}));
}

TEST_F(CalcSections, CommandFunctionWords) {
  load({"[CAP] X <= 4;", "CALC:", "@SET( 'TERSEO', 1);", "@SOLU();", "@SOLU( 0, CAP);", "ENDCALC",
        "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  // Copied before the words are cut to 15 below, which would take these last four away. The 1 is
  // the number of row CAP, and the 2 after kOpSolu counts the arguments.
  const std::vector<int32_t> row_family(g_run_words.end() - 4, g_run_words.end());
  EXPECT_EQ(row_family, (std::vector<int32_t>{kOpRowVec, 1, kOpSolu, 2}))
      << "a row name in a command function is the whole family";
  int32_t packed[2] = {0, 0};
  std::memcpy(packed, "TERSEO", 6);
  // A number is stored as kOpPushN followed by the two halves of the double, so the expected words
  // are taken from its bytes.
  double one = 1.0;
  int32_t one_words[2];
  std::memcpy(one_words, &one, sizeof one_words);
  ASSERT_GE(g_run_words.size(), 15u);
  g_run_words.resize(15);  // the @SOLU statement naming a row follows
  EXPECT_EQ(g_run_words, (std::vector<int32_t>{kOpBegRow, kOpPushStr, 6, packed[0], packed[1],
                                               kOpPushN, one_words[0], one_words[1], kOpSet, 2,
                                               kOpEndRow, kRowScript, kOpBegRow, kOpSolu, 0}));
}

// The texts that must be refused. Outside a CALC section the commands are a plain syntax error,
// message 11, while a wrong number of arguments to a setting or output command inside one gives
// 255. File names are tried on both sides of the limit: 200 characters are too many, 199 pass.
TEST_F(CalcSections, ScriptCommandStatuses) {
  struct Case {
    std::vector<std::string> lines;
    int32_t message;
  };
  const Case cases[] = {
      {{"CALC:", "@GEN( C);", "ENDCALC", "END"}, 250},
      {{"CALC:", "@SMPS( '" + std::string(200, 'F') + "');", "ENDCALC", "END"}, 259},
      {{"@SOLVE();", "END"}, 11},
      {{"CALC:", "@SET( 'A', 1, 2);", "ENDCALC", "END"}, 255},
      {{"CALC:", "@SET();", "ENDCALC", "END"}, 255},
      {{"CALC:", "@APISET( 1, 2, 3, 4);", "ENDCALC", "END"}, 255},
      {{"CALC:", "@DIVERT( 'a', 'b', 'c');", "ENDCALC", "END"}, 255},
      {{"CALC:", "@SOLU( 0, 1, 'X', 2);", "ENDCALC", "END"}, 286},
      {{"@SET( 'A', 1);", "END"}, 11},
      {{"@SMPS( 'f');", "END"}, 11},
  };
  for (const Case &c : cases) {
    expectRefused(c.lines, c.message, c.lines[1]);
  }
  // A section whose text has an error must not be run, not even up to the faulty statement.
  EXPECT_EQ(g_runs, 0);
  // A file name of 199 characters is accepted.
  e.tpo->TXTSNAPBLK[kSnapCompile] = 0;
  load({"CALC:", "@SMPS( '" + std::string(199, 'F') + "');", "ENDCALC", "END"});
  EXPECT_EQ(compile(), kTrue) << screen();
}

// Names before "=" that a link or @RANK( assigns are whole attributes (PSHATREF) or variables;
// the link's words follow its arguments.
TEST_F(CalcSections, AssignedNamesLinksAndRankWords) {
  // V, W and R belong to set S, so they are whole attributes when assigned; X and Y are single
  // variables. The statements are compared in order: first the ones with fixed words as one
  // prefix, then the loop and the last link on their own.
  load({"SETS:", "S / A B /: V, W, R;", "T / C /: U;", "ENDSETS",
        "CALC:", "V, W = @TEXT( 'in.txt');", "X, Y = @POINTER( 1);", "R = @RANK( V, W);",
        "@TEXT( 'out.txt') = V, X, @DUAL( Y) R;", "@FOR( S(I): @POINTER( 2) = I W;);",
        "@TEXT( 's') = @ITERS();", "ENDCALC", "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  int32_t kind = 0, v = 0, w = 0, r = 0, x = 0, y = 0;
  // For an attribute the entry is its number in the attribute table, for a single variable the
  // number of the variable. The expected words use these, so the test does not rest on the order
  // in which names are numbered.
  FNDSYM(e.work, e.tpo, "V", &kind, &v);
  FNDSYM(e.work, e.tpo, "W", &kind, &w);
  FNDSYM(e.work, e.tpo, "R", &kind, &r);
  FNDSYM(e.work, e.tpo, "X", &kind, &x);
  FNDSYM(e.work, e.tpo, "Y", &kind, &y);
  ASSERT_EQ(kind, kSymScalar);
  // Builds the words of a text argument: the length, then four characters to a word with zeros
  // after the last. For in.txt that is 6, then in.t, then xt with two zero bytes.
  const auto text = [](const std::string &t) {
    std::vector<int32_t> words = {static_cast<int32_t>(t.size())};
    for (size_t k = 0; k < t.size(); k += 4) {
      int32_t packed = 0;
      std::memcpy(&packed, t.data() + k, std::min<size_t>(4, t.size() - k));
      words.push_back(packed);
    }
    return words;
  };
  const auto one = [](double d) {
    int32_t w2[2];
    std::memcpy(w2, &d, sizeof w2);
    return std::vector<int32_t>{kOpPushN, w2[0], w2[1]};
  };
  std::vector<int32_t> expected;
  // The links start with 0 for reading or 1 for writing. A reading link then gives the counts of
  // names and arguments. A writing one gives the counts of arguments and objects, then a number
  // and a code for each object: here 4 is a whole attribute, 0 a variable's value and 1 its dual.
  for (const auto &part : std::vector<std::vector<int32_t>>{
           {kOpBegRow, kOpPshAtRef, v, kOpPshAtRef, w, kOpPushStr},
           text("in.txt"),
           {kOpText, 0, 2, 1},  // input, two names, one argument
           {kOpBegRow, kOpPushV, x, kOpPushV, y},
           one(1),
           {kOpPointer, 0, 2, 1},
           {kOpBegRow, kOpPshAtRef, r, kOpRank, 2, v, w},
           {kOpBegRow, kOpPushStr},
           text("out.txt"),
           {kOpText, 1, 1, 4, v, 4, x, 0, y, 1, r, 4}}) {  // output, four objects
    expected.insert(expected.end(), part.begin(), part.end());
  }
  ASSERT_GE(g_run_words.size(), expected.size());
  EXPECT_EQ(std::vector<int32_t>(g_run_words.begin(),
                                 g_run_words.begin() + static_cast<long>(expected.size())),
            expected);
  // In a loop, an index name is an object of its own code (26), named by its slot.
  const auto &all = g_run_words;
  // The search starts behind the prefix and asks for a writing @POINTER, so it cannot stop at the
  // reading one that was compared above.
  auto link = all.begin() + static_cast<long>(expected.size());
  while (link + 1 < all.end() && !(link[0] == kOpPointer && link[1] == 1)) ++link;
  ASSERT_LE(link + 8, all.end());
  EXPECT_EQ(std::vector<int32_t>(link, link + 8),
            (std::vector<int32_t>{kOpPointer, 1, 1, 2, 1, 26, w, 4}));
  // A status of the last solve is one object, its code twice.
  EXPECT_EQ(std::vector<int32_t>(all.end() - 6, all.end()),
            (std::vector<int32_t>{kOpText, 1, 1, 1, -2, -2}));
  // The two are @TEXT( 'in.txt') and @POINTER( 1). Links that write, and @RANK, do not add to the
  // count.
  EXPECT_EQ(e.tpo->NEXTINPUT, 2) << "each reading link counts as outside input";
}

// A quoted text among the objects of a text file: its first position in the text-literal store
// and the code 13.
TEST_F(CalcSections, TextLiteralObjectWords) {
  load({"SETS:", "S / A B /: V;", "ENDSETS", "CALC:", "@TEXT( 'o') = 'a:' V;", "ENDCALC", "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  int32_t kind = 0, v = 0;
  FNDSYM(e.work, e.tpo, "V", &kind, &v);
  ASSERT_GE(g_run_words.size(), 8u);
  // The link has two objects: the literal, at position 1 with code 13, and attribute V with code
  // 4. A literal counts as an object like any other.
  EXPECT_EQ(std::vector<int32_t>(g_run_words.end() - 8, g_run_words.end()),
            (std::vector<int32_t>{kOpText, 1, 1, 2, 1, 13, v, 4}));
  // The explicit length 3 makes the closing zero part of the comparison; without it the expected
  // string would end after the colon.
  EXPECT_EQ(std::string(blkBytes(e.work, e.tpo, e.tpo->TXTLITBLK), 3), std::string("a:\0", 3));
}

// An output function as a link's object: no objects inline (the count 0), its code follows the
// link's words, and the next statement writes objects of its own.
TEST_F(CalcSections, OutputFunctionAsALinkObjectWords) {
  load({"SETS:", "S / A B /: V;", "ENDSETS", "CALC:", "@TEXT( 'o') = @WRITE( 'a');",
        "@TEXT( 'p') = V;", "ENDCALC", "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  int32_t kind = 0, v = 0, a = 0;
  FNDSYM(e.work, e.tpo, "V", &kind, &v);
  std::memcpy(&a, "a", 1);
  const std::vector<int32_t> first = {kOpText, 1, 1, 0, kOpPushStr, 1, a, kOpWrite, 1};
  // The words must follow one another without a gap. The object count 0 tells the executor that
  // the output comes from the function behind the link.
  const auto at = std::search(g_run_words.begin(), g_run_words.end(), first.begin(), first.end());
  EXPECT_NE(at, g_run_words.end());
  ASSERT_GE(g_run_words.size(), 6u);
  // The second link has one object again, V. A count or list left over from the first statement
  // would show up here.
  EXPECT_EQ(std::vector<int32_t>(g_run_words.end() - 6, g_run_words.end()),
            (std::vector<int32_t>{kOpText, 1, 1, 1, v, 4}));
}

TEST_F(CalcSections, AssignedNamesLinksAndRankStatuses) {
  struct Case {
    std::vector<std::string> lines;
    int32_t message;
  };
  const std::vector<std::string> sets = {"SETS:", "S / A B /: V, W;", "T / C /: U;", "ENDSETS"};
  // Puts the statements into a CALC section behind the four lines of sets, so the first of them
  // has index 5. With one statement the text has eight lines.
  const auto with = [&](const std::vector<std::string> &calc) {
    std::vector<std::string> lines = sets;
    lines.push_back("CALC:");
    lines.insert(lines.end(), calc.begin(), calc.end());
    lines.push_back("ENDCALC");
    lines.push_back("END");
    return lines;
  };
  const Case cases[] = {
      {with({"V = @RANK( W, U);"}), 16},                   // another set
      {with({"V = @RANK();"}), 11},                        // the grammar wants a name
      {with({"@FOR( S(I): @RANK( V););"}), 285},           // no target
      {with({"X = @RANK( V);"}), 285},                     // a variable target
      {with({"X >= @RANK( W);"}), 225},                    // a relation other than "="
      {with({"V = @RANK( Z);"}), 285},                     // not an attribute
      {with({"V, W = @RANK( V);"}), 285},                  // two targets
      {with({"X = 1 + @TEXT( 'a');"}), 11},                // not after the relation
      {with({"@TEXT( 'a') = Z;"}), 35},                    // an unknown name
      {with({"@TEXT( 'a') = @DUAL( S);"}), 168},           // a set's duals
      {with({"@TEXT( 'a') = @DUAL( V, W);"}), 12},         // one object per modifier
      {with({"@TEXT( 'a') = @DUAL( @RANGEU( V));"}), 11},  // two modifiers
      {with({"@POINTER( 1, 2) = V;"}), 144},               // one pointer
      {with({"@POINTER( 1) = 'a' V;"}), 103},              // a text literal not to a file
      {with({"S = 1;"}), 282},                             // sets are not assigned
      {with({"@FOR( S(I): V, I = @TEXT( 'a'););"}), 11},   // an index name among the names
      {with({"X, Y = 3;"}), 11},                           // a list needs a link
      {with({"X, Y = @SQRT( 3);"}), 11},
      {{"X = @TEXT( 'a');", "END"}, 11},  // only in CALC sections
      {with({"@GENSCENE();"}), 11},
      {{"@GENSCENE( 1);", "END"}, 11},
      {with({"X = @GENSCENE( 1);"}), 11},
      {with({"@SPDISTTABLE( V, W);"}), 11},  // not in a calculation section
      {{"X >= 1 + @SPDISTTABLE( V, W);", "END"}, 11},
  };
  for (const Case &c : cases) {
    // The label is the statement under test: index 5 in a text built by with(), index 0 in the
    // two-line texts that have no section.
    expectRefused(c.lines, c.message, c.lines[c.lines.size() > 6 ? 5 : 0]);
  }
  EXPECT_EQ(g_runs, 0);
}

TEST_F(CalcSections, ScenarioGenerationWords) {
  load({"CALC:", "@GENSCENE( 1);", "ENDCALC", "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  double one = 1.0;
  int32_t one_words[2];
  std::memcpy(one_words, &one, sizeof one_words);
  // The final 1 counts the arguments. No kOpEndRow follows, unlike the words of @SET or an
  // assignment.
  EXPECT_EQ(g_run_words,
            (std::vector<int32_t>{kOpBegRow, kOpPushN, one_words[0], one_words[1], kOpGenScen, 1}))
      << "complete without a relation";
}

// A submodel named among @GENSCENE's arguments is a submodel reference of the CALC run; outside
// a CALC section a submodel name is refused.
TEST_F(CalcSections, ScenarioGenerationOfASubmodel) {
  load({"SUBMODEL A:", "X >= 1;", "ENDSUBMODEL", "CALC:", "@GENSCENE( 1, A);", "ENDCALC", "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  double one = 1.0;
  int32_t one_words[2];
  std::memcpy(one_words, &one, sizeof one_words);
  // The submodel goes on the stack as kOpPushSubm and its number, and is counted as the second
  // argument beside the 1.
  EXPECT_EQ(g_run_words, (std::vector<int32_t>{kOpBegRow, kOpPushN, one_words[0], one_words[1],
                                               kOpPushSubm, 1, kOpGenScen, 2}));
  expectRefused({"SUBMODEL A:", "X >= 1;", "ENDSUBMODEL", "Y >= A;", "END"}, 247, "Y >= A;");
}

// The stochastic declarations and scenario functions compile wherever they may stand; the
// executor records or runs them.
TEST_F(CalcSections, StochasticFunctionsCompile) {
  // Each case is one statement put into the same small model, whose lines supply the names V and W
  // and the rows R(I) that the declarations refer to. The CALC cases succeed without doing their
  // work, because the recording run answers 0.
  const std::string cases[] = {
      "@SPDISTTABLE( V, W);",
      "@SPSTGVAR( 1, X);",
      "@SPSTGRNDV( 1, X);",
      "@SPDISTNORM( 0, 1, X);",
      "@FOR( S(I): @SPSTGROW( 1, R(I)));",
      "CALC: @WRITE( @SPNUMSCENE()); ENDCALC",
      "CALC: @WRITE( @SPPRBSCENE( 1)); ENDCALC",
      "CALC: @SPLOADSCENE( 1); ENDCALC",
  };
  for (const std::string &c : cases) {
    e.tpo->TXTSNAPBLK[kSnapCompile] = 0;
    load({"SETS:", "S / A B /: V, W;", "ENDSETS", "@FOR( S(I): [R] X <= V(I));", c, "END"});
    messages();
    EXPECT_EQ(compile(), kTrue) << c;
    EXPECT_TRUE(messages().empty()) << c;
  }
}

// An output function makes a statement complete without a relation, and the next statement is
// an ordinary one again.
TEST_F(CalcSections, OutputStatementWords) {
  // Three statements in a row: two outputs, which need no relation, and an assignment, which must
  // again be compiled as a row.
  load({"SETS:", "S / A B /: V;", "ENDSETS", "CALC:", "@WRITEFOR( S(I): 'x', V(I));",
        "@WRITE( 'a', X);", "X = 1;", "ENDCALC", "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  const auto &w = g_run_words;
  const auto at = std::find(w.begin(), w.end(), kOpWriteFor);
  // The comparison reads 22 words from here, so a missing code or a stretch that is too short must
  // end the test first.
  ASSERT_LE(at + 22, w.end());
  int32_t a = 0, x = 0, kind = 0;
  std::memcpy(&a, "a", 1);
  FNDSYM(e.work, e.tpo, "X", &kind, &x);
  double one = 1.0;
  int32_t one_words[2];
  std::memcpy(one_words, &one, sizeof one_words);
  EXPECT_EQ(std::vector<int32_t>(at, at + 2), (std::vector<int32_t>{kOpWriteFor, 2}));
  EXPECT_EQ(at[2], kOpGoto);
  // Starts at the fourth word after the code because at[3], the distance of the jump over the loop
  // body, is not compared. X = 1 is compiled as the difference of its sides: X and 1 are pushed,
  // kOpSub subtracts them, and kRowEqual names the relation.
  EXPECT_EQ(std::vector<int32_t>(at + 4, at + 22),
            (std::vector<int32_t>{kOpPopSet, kOpBegRow, kOpPushStr, 1, a, kOpPushV, x, kOpWrite, 2,
                                  kOpBegRow, kOpPushV, x, kOpPushN, one_words[0], one_words[1],
                                  kOpSub, kOpEndRow, kRowEqual}));
}

TEST_F(CalcSections, OutputFunctionsInTheOutline) {
  load({"SETS:", "S / A B /: V;", "ENDSETS", "CALC:", "@WRITEFOR( S(I): V(I));", "@WRITE( 'a');",
        "ENDCALC", "END"});
  // The outline is filled during the compile, so it must be asked for here; GETOUTLOBJ below only
  // reads it back.
  ASSERT_EQ(compile(2), kTrue) << screen();
  std::vector<std::string> outputs;
  for (int32_t k = 1; k <= GETOUTLOBJCOUNT(e.tpo); ++k) {
    int32_t kind = 0, level = 0, line = 0;
    char text[256] = {};
    GETOUTLOBJ(e.work, e.tpo, &k, &kind, &level, &line, text);
    // Kind 9 is the one that output functions get. Other objects, such as the set, are passed
    // over, and an output appears with empty parentheses whatever its arguments were.
    if (kind == 9) outputs.emplace_back(text);
  }
  EXPECT_EQ(outputs, (std::vector<std::string>{"@WRITEFOR()", "@WRITE()"}));
}

TEST_F(CalcSections, OutputStatementStatuses) {
  struct Case {
    std::vector<std::string> lines;
    int32_t message;
  };
  // A database or pointer link cannot take an output function as its object (84), although a text
  // file can. In a section, an inequality or an objective is refused with 225, because only
  // assignments make sense as rows there.
  const Case cases[] = {
      {{"SETS:", "S / A /;", "ENDSETS", "CALC:", "@ODBC( 'd', 't') = @WRITEFOR( S: 'x');",
        "ENDCALC", "END"},
       84},
      {{"CALC:", "@POINTER( 1) = @WRITE( 'x');", "ENDCALC", "END"}, 84},
      {{"SETS:", "S / A /;", "ENDSETS", "@FOR( S: @WRITEFOR( S: 'x'));", "END"}, 208},
      {{"CALC:", "@WRITE( X = 1);", "ENDCALC", "END"}, 209},
      {{"CALC:", "X <= 1;", "ENDCALC", "END"}, 225},
      {{"CALC:", "X > 1;", "ENDCALC", "END"}, 225},
      {{"CALC:", "X = 1;", "MAX = X;", "ENDCALC", "END"}, 225},
  };
  for (const Case &c : cases) {
    // The third line from the end names the case: inside a section that is its last statement, as
    // ENDCALC and END follow it.
    expectRefused(c.lines, c.message, c.lines[c.lines.size() - 3]);
  }
}

TEST_F(CalcSections, ControlStructureWords) {
  load({"CALC:", "@WHILE( I #LT# 3: I = I + 1; @IFC( I #EQ# 2: @BREAK; @ELSE J = 1; ); );",
        "ENDCALC", "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  const auto n = [](double v) {
    int32_t w[2];
    std::memcpy(w, &v, sizeof w);
    return std::vector<int32_t>{kOpPushN, w[0], w[1]};
  };
  std::vector<int32_t> expected;
  // A condition lies between kOpBegCnd and kOpEndCnd, and the kOpIfGoto behind it leaves when the
  // test is false. The distance of a jump counts from the word that holds it. The jump over the
  // @ELSE block is written even though the @BREAK before it has already left.
  for (const auto &part :
       std::vector<std::vector<int32_t>>{{kOpBegCnd, kOpPushV, 1},
                                         n(3),
                                         {kOpCmpLt, kOpEndCnd, kOpIfGoto, 42},  // 0: the test
                                         {kOpBegRow, kOpPushV, 1, kOpPushV, 1},
                                         n(1),
                                         {kOpAdd, kOpSub, kOpEndRow, kRowEqual},
                                         {kOpBegCnd, kOpPushV, 1},
                                         n(2),
                                         {kOpCmpEq, kOpEndCnd, kOpIfGoto, 5},  // 22: @IFC
                                         {kOpGoto, 16},                        // 32: @BREAK
                                         {kOpGoto, 12},                        // 34: @ELSE
                                         {kOpBegRow, kOpPushV, 2},
                                         n(1),
                                         {kOpSub, kOpEndRow, kRowEqual},  // 36: J = 1
                                         {kOpGoto, -50}}) {               // 45: back
    expected.insert(expected.end(), part.begin(), part.end());
  }
  // Jumps count the line marks, which the words here leave out: the rows at 10 and 36 each
  // carry one pair. So the test's exit (9 + 42 - 4) and the @BREAK (33 + 16 - 2) reach 47, past
  // the loop; the @IFC test (31 + 5) reaches the @ELSE block at 36, the @ELSE jump (35 + 12 - 2)
  // the end of the block at 45, and the loop's GOTO (46 - 50 + 4) its test at 0.
  EXPECT_EQ(g_run_words, expected);
}

TEST_F(CalcSections, ControlStructureStatuses) {
  std::string deep_while, deep_ifc;
  // Each text opens one level more than is allowed: 32 loops against 31, and 64 conditions against
  // 63. None of them is closed, so the limit has to be noticed on the way in, before the missing
  // parentheses are.
  for (int k = 0; k < 32; ++k) deep_while += "@WHILE( 1: ";
  for (int k = 0; k < 64; ++k) deep_ifc += "@IFC( 1: ";
  struct Case {
    std::vector<std::string> lines;
    int32_t message;
  };
  const Case cases[] = {
      {{"CALC:", "X = 1;", "@BREAK;", "ENDCALC", "END"}, 260},
      {{"CALC:", "X = 1;", "@ELSE X = 1;", "ENDCALC", "END"}, 242},
      {{"CALC:", "@IFC( X: Y = 1; @ELSE Y = 2; @ELSE Y = 3;);", "ENDCALC", "END"}, 242},
      {{"CALC:", deep_while, "ENDCALC", "END"}, 18},
      {{"CALC:", deep_ifc, "ENDCALC", "END"}, 241},
      {{"CALC:", "@IFC( X: Y = 1;", "ENDCALC", "END"}, 245},
      {{"CALC:", "@WHILE( X: Y = 1;", "ENDCALC", "END"}, 12},
      {{"@BREAK;", "END"}, 11},
      {{"@WHILE( X: Y = 1;);", "END"}, 11},
  };
  for (const Case &c : cases) {
    expectRefused(c.lines, c.message, c.lines[1]);
  }
  // Read after the whole loop, so this relies on the refusals that follow message 241 leaving
  // MSGINT[2] alone. A case added behind it that sets this entry would break the check.
  EXPECT_EQ(e.tpo->MSGINT[2], 63) << "the limit that message 241 names";
  EXPECT_EQ(g_runs, 0);
  // 31 nested loops are allowed.
  std::string loops31;
  for (int k = 0; k < 31; ++k) loops31 += "@WHILE( 1: ";
  e.tpo->TXTSNAPBLK[kSnapCompile] = 0;
  // The text has to be complete to compile: 31 closing parentheses match the loops, and the @BREAK
  // gives the innermost one a statement.
  load({"CALC:", loops31 + "@BREAK;" + std::string(31, ')') + ";", "ENDCALC", "END"});
  EXPECT_EQ(compile(), kTrue) << screen();
}

TEST_F(CalcSections, BreakOfASetLoopLeavesAtItsPopset) {
  load({"SETS:", "S / A B /;", "ENDSETS", "CALC:", "@FOR( S(I): @BREAK; X = 1;);", "ENDCALC",
        "END"});
  ASSERT_EQ(compile(), kTrue) << screen();
  // The words leave out the line marks: the row X = 1 between the jump and its target has one.
  const auto &w = g_run_words;
  const auto go = std::find(w.begin(), w.end(), kOpGoto) - w.begin();
  const auto popset = std::find(w.begin(), w.end(), kOpPopSet) - w.begin();
  ASSERT_LT(popset, static_cast<long>(w.size()));
  // The jump counts from its operand at go + 1. Taking off 2 for the line mark pair of X = 1,
  // which the recorded words lack, gives the index of kOpPopSet, so leaving the loop still ends it
  // properly instead of skipping its closing word.
  EXPECT_EQ(go + 1 + w[static_cast<size_t>(go + 1)] - 2, popset);
  EXPECT_LT(go, popset);
}

// A structural run that records the words it was given and fixes variables 2 and 5.
int32_t g_first = 0, g_last = 0;
// Behaves like a run that has fixed two variables: it sets their marks to 1 and adds their numbers
// to the list, raising the count. Both blocks are the caller's, and the test checks what SYMXEC
// makes of them afterwards.
void fixingRun(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last,
               const int32_t *, const int32_t *, int32_t *marks, int32_t *list, int32_t *listed,
               int32_t *, int32_t *, int32_t *, int32_t *, int32_t *status) {
  g_first = *first;
  g_last = *last;
  for (int32_t v : {2, 5}) {
    putBlkInt(work, tpo, *marks, v, 1);
    putBlkInt(work, tpo, *list, ++*listed, v);
  }
  *status = 0;
}

TEST_F(CompileDriver, StructuralRunOfOneExpression) {
  load({"MAX = X;", "X <= 4;", "END"});
  ASSERT_EQ(compile(), kTrue);
  // Eight elements give room for variables 2 and 5, which the run marks although the model itself
  // has just X.
  int32_t marks = e.alloc(kTypeInt, 8), list = e.alloc(kTypeInt, 8);
  int32_t listed = 0, unfinished = 0, objective = 0, another = 0, row_name = 0, status = 0;
  const int32_t expression = 2, pass = 1, calc = kFalse;
  // Without an executor the expression must be reported as unfinished with a status of its own,
  // not passed off as done.
  e.tpo->SERVICES.structural_run = nullptr;
  SYMXEC(e.work, e.tpo, &expression, &calc, &pass, &unfinished, &objective, &another, &row_name,
         &marks, &list, &listed, &status);
  EXPECT_EQ(status, kStructuralRunMissing) << "no statement executor in the services";
  EXPECT_EQ(unfinished, 1);
  e.tpo->SERVICES.structural_run = fixingRun;
  SYMXEC(e.work, e.tpo, &expression, &calc, &pass, &unfinished, &objective, &another, &row_name,
         &marks, &list, &listed, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(unfinished, 0);
  EXPECT_EQ(g_first, expressionStart(e.work, e.tpo, 2));
  // Expression 2 is the last one, so its stretch ends with the last word of the list.
  EXPECT_EQ(g_last, e.tpo->NUMINS);
  // SYMXEC takes back what the run recorded: the count is 0 and the marks of 2 and 5 are cleared.
  // Marks left behind would make these variables look fixed to the next expression that uses the
  // same blocks.
  EXPECT_EQ(listed, 0);
  for (int32_t v = 1; v <= 8; ++v) EXPECT_EQ(getBlkInt(e.work, e.tpo, marks, v), 0) << v;
}

}  // namespace
