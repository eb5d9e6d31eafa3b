// The command loop: how it ends, bad command words and their count, the hidden-model refusal,
// the model-text requirement, the COM and CAT listings, and the simple commands it carries out
// itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/command_table.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/message_catalogue.h"
#include "tests/engine/command_fixture.h"

namespace {

using CommandLoopTest = CommandTest;

// The whole screen after COM at the default terminal width, compared line by line, so a keyword
// added to the command table or moved between categories has to be changed here too.
const std::vector<std::string> kComListing = {
    "",
    " TARPO commands by category.  For information on a specific command, type:",
    " 'HELP command-name'.",
    "",
    "   1) Information",
    "      COM     CAT     HELP    MEM",
    "",
    "   2) Input",
    "      MODEL   TAKE    RMPS    FRMPS   RMPI",
    "",
    "   3) Display",
    "      LOOK    GEN     PAUS    HIDE    STATS   PICTURE DUAL    XDETEQ  SCENE",
    "      SHOWNL",
    "",
    "   4) File Output",
    "      DIV     RVRT    SAVE    SMPS    SMPI",
    "",
    "   5) Solution",
    "      GO      SOLU    NONZ    RANGE   DEBUG",
    "",
    "   6) Problem Editing",
    "      DEL     EXT     ALT",
    "",
    "   7) Quit",
    "      QUIT",
    "",
    "   8) System Parameters",
    "      PAGE    TERS    VERB    WIDTH   SET     FREEZE  DBUID   DBPWD   APISET",
    "",
    "   9) Miscellaneous",
    "      TIME",
    "",
};

// The unread MEM is the proof: one line left in the input means that the loop stopped at the quit
// word itself.
TEST_F(CommandLoopTest, QuitInAnyCaseOrAbbreviatedEndsTheLoop) {
  for (const char *quit : {"QUIT", "quit", "Quit", "QU", "q"}) {
    SCOPED_TRACE(quit);
    // Removes the MEM that the round before left unread.
    host.input.clear();
    run({quit, "MEM"});
    ASSERT_EQ(host.input.size(), 1u);
    EXPECT_EQ(tpo->STABLEFLAG, 0);
  }
}

// Running out of input is a normal end and shows no message.
TEST_F(CommandLoopTest, ScriptWithoutQuitEndsWhenTheHostHasNoMoreInput) {
  run({"TERS", "VERB"});
  EXPECT_TRUE(host.input.empty());
  EXPECT_TRUE(messages().empty());
}

// A host whose input has ended, as the callable library's is at the end of the caller's
// script: every line it gives is empty and it says that no more will come.
TPOTYPE *g_ended_state = nullptr;
// The callback takes no context argument, so its counter and the state it marks are held at file
// level.
int g_ended_reads = 0;
int32_t endedInput(char *, int32_t, int32_t *length, int32_t *stop) {
  ++g_ended_reads;
  // The end is signalled through the state block, while the stop argument stays 0; the loop has to
  // notice the flag and not wait for a stop.
  g_ended_state->INPUTEND = 1;
  *length = 0;
  *stop = 0;
  return 1;
}

// The take file supplies the one command and the host is asked only after it. A single read shows
// that the loop does not go on asking a host that would answer with empty lines for ever.
TEST_F(CommandLoopTest, EndOfTheHostInputEndsTheLoopAsQuitWould) {
  HOSTCALLBACKS table{};
  table.EVENTLOOP = endedInput;
  SETHOSTCALLBACKS(&table);
  // Both globals are set before the loop starts, since the callback writes through the pointer at
  // its first read.
  g_ended_state = tpo;
  g_ended_reads = 0;
  OPENTAKE(tpo, file("script.tsx", "TERS\n").c_str());
  run({});
  EXPECT_EQ(tpo->TERSEO, 1);
  EXPECT_EQ(g_ended_reads, 1);
  EXPECT_EQ(tpo->STABLEFLAG, 0);
}

// The second run ends with QUIT before its lines are used up, so INPUTEND stays at the 0 that the
// start of the loop gave it.
TEST_F(CommandLoopTest, HostStopIsTheEndOfTheInput) {
  run({"TERS"});
  EXPECT_EQ(tpo->INPUTEND, 1);
  // A new run of the loop starts with input again.
  run({"VERB", "QUIT"});
  EXPECT_EQ(tpo->TERSEO, 0);
  EXPECT_EQ(tpo->INPUTEND, 0);
}

// Words are matched by their leading letters. G and GE fit more than one command, and XYZ fits
// none. GENLX and GOODBYE do reach commands, which then answer 61 and 5 themselves because there
// is no model. The words appear in capitals however they were typed.
TEST_F(CommandLoopTest, BadWordsAreNamedInTheirMessages) {
  run({"G", "ge", "XYZ", "GENLX", "GOODBYE"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{118, 118, 117, 61, 5}));
  EXPECT_TRUE(screenHas("  Ambiguous command: G"));
  EXPECT_TRUE(screenHas("  Ambiguous command: GE"));
  EXPECT_TRUE(screenHas("  Invalid command: XYZ"));
  EXPECT_TRUE(screenHas("  Type 'COM' to see valid commands."));
  EXPECT_TRUE(screenHas("  Command disregarded."));
  EXPECT_TRUE(screenHas("  There is no current model."));
}

// screenHas compares whole lines, so the 70 letters must be cut to exactly 64.
TEST_F(CommandLoopTest, BadWordShowsAtMostSixtyFourCharacters) {
  run({std::string(70, 'Z')});
  EXPECT_TRUE(screenHas("  Invalid command: " + std::string(64, 'Z')));
}

// The empty line and the last line are answers to the questions of SE and DBP and not commands, so
// the order of the script matters.
TEST_F(CommandLoopTest, AbbreviationsReachTheirCommands) {
  enterModel();
  // XDETEQ finds no stochastic program; SET asks for a parameter and the empty answer
  // disregards the command. NONZ finds no solution to report; DBPWD asks for the password.
  run({"X", "N", "SE", "", "DBP", "secret"});
  EXPECT_TRUE(screenHas("  The model is not a stochastic program."));
  EXPECT_TRUE(screenHas("  Model not solved yet, or the model has been solved"));
  EXPECT_EQ(messages(), (std::vector<int32_t>{317, 104, 61}));
  // The length is that of the six-letter answer, which shows that the line was taken as the
  // password.
  EXPECT_EQ(tpo->DBPASSLEN, 6);
}

// The sixth bad word in a row closes the take file, adds message 8 and hands over to the terminal,
// where VERB is waiting.
TEST_F(CommandLoopTest, SixBadWordsFromATakeFileReturnInputToTheTerminal) {
  OPENTAKE(tpo, file("bad.tsx", "A1\nA2\nA3\nA4\nA5\nA6\nTERS\n").c_str());
  run({"VERB"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{117, 117, 117, 117, 117, 117, 8}));
  EXPECT_TRUE(screenHas("  Too many consecutive command errors.  Revert to terminal input."));
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
  EXPECT_EQ(tpo->INUNIT, tpo->TERMUNIT);
  EXPECT_EQ(tpo->TERSEO, 0);  // TERS in the file was never read
}

// Five bad words, a good one and five more never make six in a row. Without the new start B1 would
// be the sixth, the file would be abandoned and its TERS never read.
TEST_F(CommandLoopTest, AGoodCommandInBetweenStartsTheCountAgain) {
  OPENTAKE(tpo, file("mixed.tsx", "A1\nA2\nA3\nA4\nA5\nVER\nB1\nB2\nB3\nB4\nB5\nTERS\n").c_str());
  run({});
  EXPECT_EQ(messages(), std::vector<int32_t>(10, 117));
  EXPECT_EQ(tpo->TERSEO, 1);
}

// At the terminal there is nothing to fall back to, so the seventh bad word gets the same 117 as
// the others and TERS still runs.
TEST_F(CommandLoopTest, SixBadWordsAtTheTerminalStartTheCountAgainSilently) {
  run({"Z", "Z", "Z", "Z", "Z", "Z", "Z", "TERS"});
  EXPECT_EQ(messages(), std::vector<int32_t>(7, 117));
  EXPECT_EQ(tpo->TERSEO, 1);
}

TEST_F(CommandLoopTest, BatchModeStopsAfterSixBadWords) {
  run({"BAT", "Z", "Z", "Z", "Z", "Z", "Z", "TERS"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{117, 117, 117, 117, 117, 117, 119}));
  EXPECT_TRUE(screenHas("  Too many consecutive errors in batch mode.  TARPO will stop."));
  // TERS is left unread because the loop stopped before it.
  EXPECT_EQ(host.input.size(), 1u);
  EXPECT_EQ(tpo->BATCHFLAG, 1);
}

// BAT switches the mode over at each use, and the mode outlives a run of the loop, so the second
// BAT turns it off.
TEST_F(CommandLoopTest, BatchTogglesAndTerseAndVerboseSetTheOutputLevel) {
  run({"BAT", "TERS"});
  EXPECT_EQ(tpo->BATCHFLAG, 1);
  EXPECT_EQ(tpo->TERSEO, 1);
  run({"BAT", "VERB"});
  EXPECT_EQ(tpo->BATCHFLAG, 0);
  EXPECT_EQ(tpo->TERSEO, 0);
}

TEST_F(CommandLoopTest, HiddenModelRefusesCommandsWithoutCountingThem) {
  // The state is set directly to look like a hidden model of three lines, with no model entered.
  tpo->NLINES = 3;
  tpo->HIDDEN = 2;
  // HELP LOOK is answered although LOOK itself is refused.
  run({"LOOK", "Z", "Z", "Z", "Z", "Z", "LOOK", "HELP LOOK", "Z"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{111, 117, 117, 117, 117, 117, 111, 117}));
  EXPECT_TRUE(screenHas("  Command not available when model is hidden."));
  EXPECT_TRUE(screenHas("  LOOK command:"));
}

// INT X gives 5 here for want of model text; once there is text, the same line gives 61 instead.
TEST_F(CommandLoopTest, CommandsThatNeedModelTextSayThereIsNone) {
  run({"LOOK", "SOLU", "DUAL", "INT X"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{5, 5, 5, 5}));
  EXPECT_TRUE(screenHas("  There is no current model."));
}

// HELP alone and HELP DBP give no message, which leaves two numbers for four lines. An
// abbreviation is accepted after HELP just as it is at the prompt.
TEST_F(CommandLoopTest, HelpWordIsMatchedAsACommandWordAndCounted) {
  run({"HELP", "HELP G", "HELP XYZ", "HELP DBP"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{118, 117}));
  EXPECT_TRUE(screenHas("  Ambiguous command: G"));
  EXPECT_TRUE(screenHas("  DBPWD command:"));
}

TEST_F(CommandLoopTest, ComListsTheCommandsByCategory) {
  run({"COM"});
  EXPECT_EQ(host.screen, kComListing);
}

// RVRT closes the file before it is read back. The exact comparison of the screen also shows that
// DIV and RVRT write no lines of their own.
TEST_F(CommandLoopTest, ComWritesItsListingToTheScreenAndTheDivertFile) {
  run({"DIV " + path("listing.txt"), "COMMAND", "RVRT"});
  EXPECT_EQ(host.screen, kComListing);
  EXPECT_EQ(fileLines("listing.txt"), kComListing);
}

// A keyword takes 8 columns after an indent of 6. Seven fit in 64 columns, 6 + 7 * 8 = 62, while
// an eighth would need 70, so XDETEQ moves to the next line.
TEST_F(CommandLoopTest, NarrowTerminalPutsFewerKeywordsOnALine) {
  tpo->LINLEN = 64;
  run({"COM"});
  EXPECT_TRUE(screenHas("      LOOK    GEN     PAUS    HIDE    STATS   PICTURE DUAL"));
  EXPECT_TRUE(screenHas("      XDETEQ  SCENE   SHOWNL"));
}

// Two valid answers and the one that stops make three questions but two listings. The numbers 0
// and 10 lie just outside the range 1 to 9.
TEST_F(CommandLoopTest, CatAsksForCategoriesUntilTheAnswerIsNoCategory) {
  for (const char *stop : {"0", "10", "word", ""}) {
    SCOPED_TRACE(stop);
    host.screen.clear();
    run({"CAT", "2", "7", stop, "TERS"});
    EXPECT_TRUE(screenHas("   2) Input"));
    EXPECT_FALSE(screenHas("      COM     CAT     HELP    MEM"));
    EXPECT_EQ(std::count(host.screen.begin(), host.screen.end(),
                         " Which category is of interest (1 to  9)?"),
              3);
    EXPECT_EQ(
        std::count(host.screen.begin(), host.screen.end(), " The commands in this category are:"),
        2);
    EXPECT_TRUE(screenHas("      MODEL   TAKE    RMPS    FRMPS   RMPI"));
    EXPECT_TRUE(screenHas("      QUIT"));
    EXPECT_EQ(tpo->TERSEO, 1);
    // Put back so that the next round cannot pass on the TERS of this one.
    tpo->TERSEO = 0;
  }
}

// An answer that is no number is no answer: it runs as the next command, so that CAT in a script
// takes no command away from it.
TEST_F(CommandLoopTest, CatRunsAnAnswerThatIsNoNumberAsTheNextCommand) {
  // TERS answers the second question, ends CAT and is then carried out, and PAGE 30 follows as an
  // ordinary command.
  run({"CAT", "2", "TERS", "PAGE 30"});
  EXPECT_EQ(std::count(host.screen.begin(), host.screen.end(),
                       " Which category is of interest (1 to  9)?"),
            2);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(tpo->TERSEO, 1);
  EXPECT_EQ(tpo->LENPAG, 30);
}

// The input ends at the second question; the test finishing at all shows that CAT does not ask for
// ever.
TEST_F(CommandLoopTest, CatEndsWhenTheInputEnds) {
  run({"CAT", "1"});
  EXPECT_TRUE(screenHas("      COM     CAT     HELP    MEM"));
}

TEST_F(CommandLoopTest, DivertedOutputGoesToTheFileAndRvrtReturnsIt) {
  // The second RVRT and REV find nothing diverted and leave the depth at 0.
  run({"DIV " + path("a.txt"), "MEM", "RVRT", "RVRT", "REV"});
  const auto lines = fileLines("a.txt");
  ASSERT_FALSE(lines.empty());
  // A search that may match only at position 0 is a test of the line's beginning, so the figures
  // after the text do not matter.
  EXPECT_EQ(lines[1].rfind("  Total generator memory", 0), 0u);
  EXPECT_EQ(tpo->DIVDEPTH, 0);
  EXPECT_EQ(tpo->OUTUNIT, tpo->SCRUNIT);
}

TEST_F(CommandLoopTest, DivertedOutputThatCannotBeWrittenIsReported) {
  // On Linux /dev/full can be opened but refuses what is written with a disk-full error, so the
  // failure appears only after DIV has succeeded. It is reported once, and the MEM after RVRT runs
  // normally.
  run({"DIV /dev/full", "MEM", "RVRT", "MEM"});
  EXPECT_EQ(messages(), std::vector<int32_t>{195});
  EXPECT_EQ(tpo->DIVDEPTH, 0);
}

// A DIV that fails leaves the earlier one in force, hence the depth of 1.
TEST_F(CommandLoopTest, DivAsksForTheFileNameAndReportsAFileItCannotOpen) {
  run({"DIV", path("b.txt"), "DIV " + path("missing/c.txt")});
  EXPECT_EQ(tpo->DIVDEPTH, 1);
  EXPECT_TRUE(screenHas("File name?"));
  EXPECT_EQ(messages(), (std::vector<int32_t>{7, 139}));
  EXPECT_TRUE(screenHas("  Divert command failed.  Unable to open file:"));
}

TEST_F(CommandLoopTest, EleventhDivIsRefusedAndOutputStaysOnTheTenth) {
  std::vector<std::string> script;
  for (int k = 1; k <= 11; ++k) script.push_back("DIV " + path("d" + std::to_string(k)));
  script.push_back("MEM");
  run(script);
  EXPECT_EQ(messages(), std::vector<int32_t>{138});
  EXPECT_TRUE(screenHas("  Too many nested divert files."));
  EXPECT_EQ(tpo->DIVDEPTH, 10);
  // The refusal comes before the file is opened, so no empty d11 is left behind.
  EXPECT_FALSE(std::filesystem::exists(path("d11")));
  // Closing the diverts writes out what they still hold; the files are read only after that.
  CLRTAKE(tpo);
  while (tpo->DIVDEPTH > 0) DORVRT(tpo);
  const auto tenth = fileLines("d10");
  // The refusal is itself output, so it went to the innermost file, the tenth. The ninth stays
  // empty because output goes to one divert file at a time.
  EXPECT_NE(std::find(tenth.begin(), tenth.end(), "  Too many nested divert files."), tenth.end());
  EXPECT_TRUE(fileLines("d9").empty());
}

// GENL inside the file gives 61 before EDIT gives 152, so the file runs to its end before the
// terminal goes on. The missing file gives 7 and opens no level.
TEST_F(CommandLoopTest, TakeRunsTheFileAndThenTheLinesAfterIt) {
  file("inner.tsx", "GENL\n");
  run({"TAKE " + path("inner.tsx"), "EDIT", "TAKE " + path("missing.tsx")});
  EXPECT_EQ(messages(), (std::vector<int32_t>{61, 152, 7}));
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
}

TEST_F(CommandLoopTest, ATakeFileWhoseLineNeverEndsIsAbandonedWithAnError) {
  // /dev/zero delivers zero bytes without end and never a line break, so reading must give up by
  // itself. GENL then comes from the terminal and gives its usual 61.
  run({"TAKE /dev/zero", "GENL"});
  EXPECT_TRUE(screenHas("I/O ERROR"));
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
  EXPECT_EQ(messages(), std::vector<int32_t>{61});
}

TEST_F(CommandLoopTest, TakeBeyondTenLevelsIsRefused) {
  // Each file takes itself again: the eleventh level is refused.
  file("self.tsx", "TAKE " + path("self.tsx") + "\n");
  // The terminal line opens level 1 and each file the next, up to level 10. The one TAKE refused
  // there leaves every file at its end, so a single message appears.
  run({"TAKE " + path("self.tsx")});
  EXPECT_EQ(messages(), std::vector<int32_t>{6});
  EXPECT_TRUE(screenHas("  Too many nested TAKE commands."));
}

TEST_F(CommandLoopTest, EditAndTheRowSyntaxLinesOutsideARowSyntaxModelAreRefused) {
  // One line of text is enough to get past the check for a model, which would otherwise answer 5.
  tpo->NLINES = 1;
  run({"EDIT", "INT X", "GIN X", "FREE X", "SLB X", "SUB X"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{152, 61, 61, 61, 61, 61}));
  EXPECT_TRUE(screenHas("  Command not supported on this platform."));
}

// The vector form has no place for a nonlinear model: the builder fails quietly.
TEST_F(CommandLoopTest, VectorThatFailsIsDisregarded) {
  CREATEZUNKA(tpo);
  run({"MODEL:", "MIN = @EXP( X);", "X >= 1;", "END"});
  // Forgets what entering the model showed, so that VECTOR's message stands alone.
  host.calls.clear();
  run({"VECTOR"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{61}));
}

TEST_F(CommandLoopTest, ClearMemoryForgetsEveryBlockAndKeepsTheWorkMemory) {
  // Something must be allocated first, or equal free and total memory would prove nothing.
  engine.alloc(2, 1000);
  WORKAREA *attached = tpo->WORKADDR;
  run({"CLRMEM"});
  EXPECT_EQ(tpo->WORKADDR, attached);
  EXPECT_EQ(tpo->BLK.MEMFREE, tpo->BLK.MEMTOTAL);
}

// No environment is created in this test, so a file that does exist gets as far as message 180.
// The second list still holds the first 7, since the host is not cleared between the runs.
TEST_F(CommandLoopTest, ReadingAModelFileThatDoesNotExistNamesIt) {
  run({"RMPS " + path("none.mps")});
  EXPECT_EQ(messages(), std::vector<int32_t>{7});
  // A file that exists goes to the solver library, which needs an environment.
  file("there.mps", "NAME X\n");
  run({"FRMPS " + path("there.mps")});
  EXPECT_EQ(messages(), (std::vector<int32_t>{7, 180}));
}

// After the -1 at the start come two pairs of 0 and -1, each around a read of input: one for TERS
// and one for the read that finds the input ended.
TEST_F(CommandLoopTest, TheLoopTellsTheHostWhenItIsBusy) {
  run({"TERS"});
  EXPECT_EQ(host.callsNamed({"SETTARPOSTABILITYFLAG"}),
            (std::vector<std::string>{"SETTARPOSTABILITYFLAG(-1)", "SETTARPOSTABILITYFLAG(0)",
                                      "SETTARPOSTABILITYFLAG(-1)", "SETTARPOSTABILITYFLAG(0)",
                                      "SETTARPOSTABILITYFLAG(-1)"}));
}

}  // namespace
