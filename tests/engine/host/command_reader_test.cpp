// The graphical build's command reader and take files: tokens and comments, prompts, lines from
// the host, nested take files and their end, in-memory scripts, overlong lines, the echo, and
// file names from the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/command_input.h"
#include "engine/core/host_unit.h"
#include "engine/host/graphical_exports.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class CommandReaderTest : public ::testing::Test {
 protected:
  ~CommandReaderTest() override { CLRTAKE(tpo); }

  // Writes a file in the test folder and returns its path.
  std::string file(const std::string &name, const std::string &text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // READCMD as the command interpreter calls it: one-unit prompt ": ", the command line, mode 1.
  void next(int32_t mode = 1, const char *prompt = ": ", int32_t units = 1) {
    READCMD(tpo, prompt, &units, tpo->CMDLINE, &tpo->CMDWIDTH, &tpo->CMDPOS, &tpo->CMDLEN, &mode);
  }
  // The token at the cursor.
  std::string token() const {
    if (tpo->CMDLEN < 1 || tpo->CMDPOS < 1 || tpo->CMDPOS > tpo->CMDLEN) return {};
    std::string line(tpo->CMDLINE + tpo->CMDPOS - 1, size_t(tpo->CMDLEN - tpo->CMDPOS + 1));
    return line.substr(0, line.find(' '));
  }
  std::string line() const { return std::string(tpo->CMDLINE, size_t(tpo->CMDLEN)); }

  // First, so that it goes last, after the engine has closed its files.
  zktest::TempFolder folder_;
  TestEngine engine{4096};
  TPOTYPE *tpo = engine.tpo;
  RecordingHost host;
  fs::path dir_ = folder_.path();
  // Messages show on the screen without their header (error dialogs on, the default).
};

TEST_F(CommandReaderTest, CommentEndsTheLineInCommandModeOnly) {
  host.input = {"look all ! the rest", "next"};
  next();
  EXPECT_EQ(line(), "LOOK ALL ! THE REST");
  EXPECT_EQ(std::string(tpo->CMDRAW, 19), "look all ! the rest");
  EXPECT_EQ(token(), "LOOK");
  next();
  EXPECT_EQ(token(), "ALL");
  next();  // meets the comment: reads the next line
  EXPECT_EQ(token(), "NEXT");

  host.input = {"a ! b"};
  tpo->CMDLEN = 0;
  next(0);
  EXPECT_EQ(line(), "a ! b");  // mode 0 keeps the case
  next(0);
  EXPECT_EQ(token(), "!");
}

TEST_F(CommandReaderTest, CommentLinesAreSkippedInCommandModeAndKeptInTextMode) {
  host.input = {"! a comment", "go"};
  next();
  EXPECT_EQ(token(), "GO");
  host.input = {"! kept"};
  tpo->CMDLEN = 0;
  next(0, "? ");
  EXPECT_EQ(line(), "! kept");
}

TEST_F(CommandReaderTest, LineTypedBehindThePromptLosesTheColonAndBlank) {
  host.input = {": solve now"};
  next();
  EXPECT_EQ(line(), "SOLVE NOW");
  EXPECT_EQ(tpo->CMDPOS, 1);
}

TEST_F(CommandReaderTest, PromptShownOnlyWhenTheCommandWindowLineIsEmpty) {
  host.input = {"go", "go"};
  next();
  host.command_window_line = ": ";
  tpo->CMDLEN = 0;
  next();
  EXPECT_EQ(host.callsNamed({"PRINTB", "READCL", "TEXTOUTF", "EVENTLOOP"}),
            (std::vector<std::string>{"PRINTB", "READCL", "TEXTOUTF(: |0|1)", "EVENTLOOP", "PRINTB",
                                      "READCL", "EVENTLOOP"}));
}

TEST_F(CommandReaderTest, LongerQuestionsAreShownOnALineOfTheirOwn) {
  host.input = {"model.tpo"};
  next(1, "File name?", 5);
  EXPECT_EQ(host.calls[1], "TEXTOUTF(File name?|1|1)");
}

TEST_F(CommandReaderTest, HostStopRequestBecomesQuit) {
  next();  // no input queued: the recording host asks the engine to stop
  EXPECT_EQ(line(), "QUIT");
  EXPECT_EQ(tpo->CMDPOS, 1);
}

TEST_F(CommandReaderTest, UserValueIsAskedInADialogWhileTheEngineIsUnstable) {
  tpo->ASKUSERVAL = -1;
  tpo->STABLEFLAG = 0;
  host.dialog_answer = "2.5";
  next();
  EXPECT_EQ(token(), "2.5");
  EXPECT_EQ(host.callsNamed({"GETRSPC", "EVENTLOOP"}), (std::vector<std::string>{"GETRSPC(: )"}));
}

TEST_F(CommandReaderTest, NestedTakeFilesReturnToTheTerminalAfterTheLastOne) {
  const std::string inner = file("inner.tsx", "second\n");
  file("outer.tsx", "first\nthird");  // no line feed after the last line
  OPENTAKE(tpo, (dir_ / "outer.tsx").c_str());
  next();
  EXPECT_EQ(token(), "FIRST");
  OPENTAKE(tpo, inner.c_str());
  EXPECT_EQ(tpo->TAKEDEPTH, 2);
  next();
  EXPECT_EQ(token(), "SECOND");
  next();
  EXPECT_EQ(token(), "THIRD");
  EXPECT_EQ(tpo->TAKEDEPTH, 1);
  next();
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
  EXPECT_EQ(tpo->INUNIT, kTermUnit);
  EXPECT_EQ(tpo->CMDLEN, 0);
  EXPECT_EQ(tpo->CMDPOS, 0);
  EXPECT_TRUE(host.callsNamed({"EVENTLOOP"}).empty());  // no prompt or wait at the end
}

TEST_F(CommandReaderTest, EleventhNestedTakeGivesMessageSixAndChangesNothing) {
  const std::string name = file("level.tsx", "again\n");
  for (int level = 1; level <= 10; ++level) OPENTAKE(tpo, name.c_str());
  EXPECT_EQ(tpo->TAKEDEPTH, 10);
  const TPOUNIT top = tpo->INUNIT;
  OPENTAKE(tpo, name.c_str());
  EXPECT_EQ(tpo->MSGLAST, 6);
  EXPECT_EQ(tpo->TAKEDEPTH, 10);
  EXPECT_EQ(tpo->INUNIT, top);
  EXPECT_EQ(host.screen[0], "  Too many nested TAKE commands.");
}

TEST_F(CommandReaderTest, MissingTakeFileGivesMessageSevenWithItsName) {
  // A name relative to the test folder, short enough for the message line to show it whole.
  const std::string name = "absent.tsx";
  const fs::path saved = fs::current_path();
  fs::current_path(dir_);
  TAKE(engine.work, tpo, name.c_str());
  fs::current_path(saved);
  EXPECT_EQ(tpo->MSGLAST, 7);
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
  EXPECT_EQ(host.screen[0], " Unable to open file:");
  EXPECT_EQ(host.screen[1], "    " + name);
}

TEST_F(CommandReaderTest, UnreadableTakeFileAbandonsTheScriptAndReturnsToTheTerminal) {
  // A folder opens for reading but cannot be read.
  OPENTAKE(tpo, dir_.c_str());
  ASSERT_EQ(tpo->TAKEDEPTH, 1);
  next();
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
  EXPECT_EQ(tpo->INUNIT, kTermUnit);
  EXPECT_EQ(tpo->CMDLEN, 0);
  EXPECT_EQ(host.screen.back(), "I/O ERROR");
}

TEST_F(CommandReaderTest, OverlongLineIsUsedCutWithMessageThreeAndItsRestDropped) {
  const std::string long_line = "a" + std::string(899, 'b');
  OPENTAKE(tpo, file("long.tsx", long_line + "\nnext\n").c_str());
  next();
  EXPECT_EQ(tpo->MSGLAST, 3);
  EXPECT_EQ(tpo->CMDLEN, 799);
  EXPECT_EQ(std::string(tpo->MSGTEXT2, 40), long_line.substr(0, 40));
  next();  // the rest of the long line does not come back as a command
  EXPECT_EQ(token(), "NEXT");
}

TEST_F(CommandReaderTest, ALineOfMegabytesInAFileIsCutAndTheScriptGoesOn) {
  // A model of a million nested parentheses on one line: the reader drops the rest of the line,
  // however long, since a regular file ends.
  OPENTAKE(tpo, file("deep.tsx", std::string(3 << 20, '(') + "\nnext\n").c_str());
  next();
  EXPECT_EQ(tpo->MSGLAST, 3);
  next();
  EXPECT_EQ(token(), "NEXT");
  EXPECT_EQ(tpo->TAKEDEPTH, 1);
}

TEST_F(CommandReaderTest, BatchModeEchoesLinesBehindThePrompt) {
  tpo->BATCHFLAG = 1;
  OPENTAKE(tpo, file("script.tsx", "go\n").c_str());
  next();
  CLRTAKE(tpo);
  host.input = {"? x"};  // typed behind the prompt: the prompt comes off, the echo puts it back
  tpo->CMDLEN = 0;
  next(1, "? ", 1);
  EXPECT_EQ(
      host.callsNamed({"TEXTOUTF"}),
      (std::vector<std::string>{"TEXTOUTF(: go|1|0)", "TEXTOUTF(? |0|1)", "TEXTOUTF(? x|1|0)"}));
}

TEST_F(CommandReaderTest, PasswordAnswersAreNeverEchoed) {
  tpo->ECHOIN = 1;
  host.input = {"secret"};
  next(1, "Database password?", 9);
  EXPECT_EQ(token(), "SECRET");
  for (const std::string &shown : host.screen) EXPECT_EQ(shown.find("secret"), std::string::npos);
}

TEST_F(CommandReaderTest, InMemoryScriptLevelsAreLimitedAndPopBackToTheSavedUnit) {
  int32_t status = -1;
  for (int level = 1; level <= 10; ++level) DOMEMTAKE(tpo, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tpo->INUNIT, kMemUnit);
  DOMEMTAKE(tpo, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tpo->MSGLAST, 6);
  for (int level = 10; level >= 1; --level) UNDOMEMTAKE(tpo);
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
  EXPECT_EQ(tpo->INUNIT, kTermUnit);
  UNDOMEMTAKE(tpo);  // nothing at depth 0
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
}

TEST_F(CommandReaderTest, ScriptLinesComeFromTheHostWithoutPrompts) {
  int32_t status = -1;
  DOMEMTAKE(tpo, &status);
  host.input = {"go"};
  next();
  EXPECT_EQ(token(), "GO");
  EXPECT_TRUE(host.callsNamed({"PRINTB", "READCL", "TEXTOUTF"}).empty());
}

TEST_F(CommandReaderTest, TakeFileInsideAScriptThatOutlivesItsFileLeavesNoClosedLevel) {
  // A script level opened while a take file is read saves that file; when the file ends, the
  // levels naming it go with it and input never reads the closed file.
  OPENTAKE(tpo, file("outer.tsx", "one\n").c_str());
  int32_t status = -1;
  DOMEMTAKE(tpo, &status);
  tpo->INUNIT = tpo->TAKESTACK[1];  // the script handed input back to the saved file
  next();
  EXPECT_EQ(token(), "ONE");
  next();
  EXPECT_EQ(tpo->TAKEDEPTH, 0);
  EXPECT_EQ(tpo->INUNIT, kTermUnit);
}

TEST_F(CommandReaderTest, FileNameIsTheRestOfTheLineAsTyped) {
  const std::string name = file("My Model.tpo", "x\n");
  host.input = {"take " + name + "  "};
  next();
  std::FILE *handle = nullptr;
  const int32_t read = 1;
  ASKFILE(tpo, &handle, &read);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(tpo->CMDLEN, 0);
  std::fclose(handle);
}

TEST_F(CommandReaderTest, MissingFileNameIsAskedForAndAnEmptyAnswerGivesNoFile) {
  host.input = {"take", ""};
  next();
  std::FILE *handle = nullptr;
  const int32_t read = 1;
  ASKFILE(tpo, &handle, &read);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(host.callsNamed({"TEXTOUTF"}).back(), "TEXTOUTF(File name?|1|1)");
  EXPECT_EQ(tpo->MSGLAST, 0);
}

TEST_F(CommandReaderTest, FileNameThatOpensNeitherAsTypedNorUpperCasedGivesMessageSeven) {
  host.input = {"take " + (dir_ / "none.tsx").string()};
  next();
  std::FILE *handle = nullptr;
  const int32_t read = 1;
  ASKFILE(tpo, &handle, &read);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(tpo->MSGLAST, 7);
}

// Relative names resolve in the working folder, which these cases set to the test folder.
class FileNameCaseTest : public CommandReaderTest {
 protected:
  FileNameCaseTest() : saved_(fs::current_path()) { fs::current_path(dir_); }
  ~FileNameCaseTest() override { fs::current_path(saved_); }
  fs::path saved_;
};

TEST_F(FileNameCaseTest, ReadingFallsBackToTheUpperCasedName) {
  file("UPPER.TSX", "x\n");
  host.input = {"take upper.tsx"};
  next();
  std::FILE *handle = nullptr;
  const int32_t read = 1;
  ASKFILE(tpo, &handle, &read);
  ASSERT_NE(handle, nullptr);
  std::fclose(handle);
}

TEST_F(FileNameCaseTest, WritingNeverFallsBackToTheUpperCasedName) {
  fs::create_directories(dir_ / "OUT");
  host.input = {"div out/x.txt"};
  next();
  std::FILE *handle = nullptr;
  const int32_t write = 2;
  ASKFILE(tpo, &handle, &write);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(tpo->MSGLAST, 7);
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "X.TXT"));
}

}  // namespace
