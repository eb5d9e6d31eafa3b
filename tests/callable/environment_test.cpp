// Environments of the callable library: creation and the progress values of a new environment,
// null arguments, running scripts (their end, their messages, their line ends), the log file,
// re-entry from a callback, and the floating-point status the caller gets back.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#include "callable_fixture.h"

// Defined in a source compiled as C, so it needs C linkage to be found. It returns 0 or the number
// of the check that failed.
extern "C" int tarpd_c_calls(const char *log_path);

namespace {

using EnvironmentTest = CallableTest;

TEST_F(EnvironmentTest, NewEnvironmentReportsZeroCountsAndNoBoundYet) {
  ASSERT_NE(env, nullptr);
  // The loop relies on the integer codes being consecutive. The start value -7 shows that a zero
  // was really stored.
  for (int code = TPO_INFO_NUM_VARS; code <= TPO_INFO_STEPS; ++code) {
    int value = -7;
    EXPECT_EQ(ZKgetCallbackInfoTpo(env, code, &value), TPO_OK) << code;
    EXPECT_EQ(value, 0) << code;
  }
  // These codes store a double, so the address passed must be that of a double and not of an int
  // as above.
  for (const int code : {TPO_INFO_INFEASIBILITY, TPO_INFO_OBJECTIVE}) {
    double value = -7.0;
    EXPECT_EQ(ZKgetCallbackInfoTpo(env, code, &value), TPO_OK) << code;
    EXPECT_EQ(value, 0.0) << code;
  }
  // Bound and best objective start at 1e40: not available, and nothing is stored.
  for (const int code : {TPO_INFO_BOUND, TPO_INFO_BEST_OBJECTIVE}) {
    double value = -7.0;
    EXPECT_EQ(ZKgetCallbackInfoTpo(env, code, &value), TPO_ERR_NO_VALUE) << code;
    EXPECT_EQ(value, -7.0) << code;
  }
}

TEST_F(EnvironmentTest, UnknownInformationCodeAndNullAddress) {
  double value = -7.0;
  EXPECT_EQ(ZKgetCallbackInfoTpo(env, 13, &value), TPO_ERR_UNKNOWN_CODE);
  EXPECT_EQ(ZKgetCallbackInfoTpo(env, -1, &value), TPO_ERR_UNKNOWN_CODE);
  EXPECT_EQ(value, -7.0);
  // The address is checked before the code: 13 and -1 are unknown, yet with a null address they
  // report the null argument.
  for (const int code : {0, 12, 13, -1}) {
    EXPECT_EQ(ZKgetCallbackInfoTpo(env, code, nullptr), TPO_ERR_NULL_ARGUMENT) << code;
  }
}

TEST_F(EnvironmentTest, NullArgumentsGiveThreeAndRunNothing) {
  int number = 5;
  double value = 0.0;
  EXPECT_EQ(ZKexecuteScriptTpo(env, nullptr), TPO_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ZKexecuteScriptTpo(nullptr, "QUIT"), TPO_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ZKdeleteEnvTpo(nullptr), TPO_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ZKopenLogFileTpo(env, nullptr), TPO_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ZKsetPointerTpo(env, nullptr, &number), TPO_ERR_NULL_ARGUMENT);
  EXPECT_EQ(ZKsetPointerSizeTpo(env, &value, 8, nullptr), TPO_ERR_NULL_ARGUMENT);
  // The null name is reported first, although this environment has no incumbent values to give
  // either.
  EXPECT_EQ(ZKgetCallbackVarPrimalTpo(env, nullptr, &value), TPO_ERR_NULL_ARGUMENT);
  // A refused call is told by its return value alone and does not reach the error callback.
  EXPECT_TRUE(messages.empty());
}

TEST_F(EnvironmentTest, ErrorCallbackReceivesTheMessageLinesEndingInCrLf) {
  EXPECT_EQ(run("XYZ\nQUIT\n"), TPO_OK);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].number, 117);
  // The header with the number is not part of the text, because the number is passed on its own.
  // The closing blank line is part of it.
  EXPECT_EQ(messages[0].text,
            "  Invalid command: XYZ\r\n  Type 'COM' to see valid commands.\r\n \r\n");
}

TEST_F(EnvironmentTest, ScreenShowsTheMessageFramedByItsHeader) {
  EXPECT_EQ(run("XYZ\n"), TPO_OK);
  const std::vector<std::string> lines = fileLines("run.log");
  const std::vector<std::string> framed = {" ",
                                           " [Error Code:  117]",
                                           " ",
                                           "  Invalid command: XYZ",
                                           "  Type 'COM' to see valid commands.",
                                           " "};
  // The six lines must follow one another directly; finding each somewhere in the log would not
  // prove the frame.
  EXPECT_NE(std::search(lines.begin(), lines.end(), framed.begin(), framed.end()), lines.end());
  EXPECT_EQ(lines.front(), "  TARPO/WIN64 12.0.3.30 (26 Apr 11)");
}

// Scripts that end without QUIT, also in the middle of a question or of model text, return.
TEST_F(EnvironmentTest, ScriptWithoutQuitReturns) {
  for (const char *script : {"MEM", "GENL\n\n\n", "MODEL:\n  MIN = X;\n", "CAT\n", "DIV\n"}) {
    // Some of these scripts end while a question is open. Questions go to standard output and not
    // to the log, so they are caught to keep the test silent.
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(script), TPO_OK) << script;
    testing::internal::GetCapturedStdout();
  }
}

TEST_F(EnvironmentTest, CrLfAndEmptyLinesNeverReachTheEngine) {
  EXPECT_EQ(run("XYZ\r\n\r\n\r\n\n\rABC\r\n\r\n"), TPO_OK);
  // Two messages mean two commands. The empty lines and the lone carriage return before ABC
  // produced none.
  ASSERT_EQ(messageNumbers(), (std::vector<int>{117, 117}));
  // The CR LF found here is the one the capture adds. A carriage return left over from the script
  // would stand between the name and that line end, and the search would fail.
  EXPECT_NE(messages[0].text.find("XYZ\r\n"), std::string::npos);
  EXPECT_NE(messages[1].text.find("ABC\r\n"), std::string::npos);
}

// An overlong line is used as far as it fits (with the engine's warning); its rest never runs
// as a command of its own.
TEST_F(EnvironmentTest, OverlongLineIsCutAndItsRestDropped) {
  EXPECT_EQ(run("GENL " + std::string(900, 'A') + " MEM\nQUIT\n"), TPO_OK);
  EXPECT_EQ(messageNumbers(), (std::vector<int>{3, 61}));
  // This line is part of what MEM prints, so its absence shows that the cut-off end of the line
  // was not run.
  EXPECT_FALSE(fileHasLine("run.log", "  Total handles                         100000"));
}

TEST_F(EnvironmentTest, LogFileStaysOpenAcrossScriptsUntilAnotherOpens) {
  ASSERT_EQ(ZKopenLogFileTpo(env, path("first.log").c_str()), TPO_OK);
  // The scripts are run directly, since the fixture's run would open its own log and close it
  // again.
  EXPECT_EQ(ZKexecuteScriptTpo(env, "GENL"), TPO_OK);
  EXPECT_EQ(ZKexecuteScriptTpo(env, "GENL"), TPO_OK);
  ASSERT_EQ(ZKopenLogFileTpo(env, path("second.log").c_str()), TPO_OK);
  EXPECT_EQ(ZKexecuteScriptTpo(env, "GENL"), TPO_OK);
  EXPECT_EQ(ZKcloseLogFileTpo(env), TPO_OK);
  // Closing when no log is open is accepted as well.
  EXPECT_EQ(ZKcloseLogFileTpo(env), TPO_OK);
  // Each script run writes the banner once, so counting banners counts the runs that went to a
  // file: two before the second log opened and one after.
  auto banners = [&](const std::string &name) {
    const std::vector<std::string> lines = fileLines(name);
    return std::count(lines.begin(), lines.end(), "  TARPO/WIN64 12.0.3.30 (26 Apr 11)");
  };
  EXPECT_EQ(banners("first.log"), 2);
  EXPECT_EQ(banners("second.log"), 1);
}

TEST_F(EnvironmentTest, LogFileThatCannotOpenLeavesTheOutputOnTheScreen) {
  // The folder does not exist, so the open fails. The environment stays usable, and its next
  // output goes to standard output.
  EXPECT_EQ(ZKopenLogFileTpo(env, path("no/such/folder/x.log").c_str()), TPO_ERR_LOG_FILE);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ZKexecuteScriptTpo(env, "GENL"), TPO_OK);
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find("  Command disregarded.\n"), std::string::npos);
}

TEST_F(EnvironmentTest, DivertedMessageShowsTwiceButReachesTheCallbackOnce) {
  EXPECT_EQ(run("DIV " + path("div.txt") + "\nXYZ\nRVRT\nQUIT\n"), TPO_OK);
  // While diverted, each line is written to both files, but the message is captured only once, so
  // the callback must not see it twice.
  EXPECT_EQ(messageNumbers(), (std::vector<int>{117}));
  EXPECT_TRUE(fileHasLine("run.log", " [Error Code:  117]"));
  EXPECT_TRUE(fileHasLine("div.txt", " [Error Code:  117]"));
}

struct ReentryResults {
  TpoEnv *env;
  // A result still at -1 after the run means that the callback was never called.
  int rerun = -1;
  int deleted = -1;
};

int reenter(TpoEnv *, void *user_data, int, const char *) {
  auto *results = static_cast<ReentryResults *>(user_data);
  // This runs inside the outer script's call, while the environment is busy. Both calls must come
  // back with an error code and leave the running script able to finish.
  results->rerun = ZKexecuteScriptTpo(results->env, "QUIT");
  results->deleted = ZKdeleteEnvTpo(results->env);
  return 0;
}

TEST_F(EnvironmentTest, CallbackCannotRerunOrDeleteItsRunningEnvironment) {
  ReentryResults results{env};
  // This replaces the fixture's collector, so the messages list stays empty here. The results must
  // live as long as the callback is registered.
  ZKsetCallbackErrorTpo(env, reenter, &results);
  EXPECT_EQ(run("XYZ\nQUIT\n"), TPO_OK);
  EXPECT_EQ(results.rerun, TPO_ERR_BUSY);
  EXPECT_EQ(results.deleted, TPO_ERR_BUSY);
  // Afterwards the environment works as before.
  EXPECT_EQ(run("QUIT\n"), TPO_OK);
}

int raiseDivisionByZero(TpoEnv *, void *, int, const char *) {
  // The flags are raised from within the run, as a calculation in the engine or in the caller's
  // callback might do.
  std::feraiseexcept(FE_DIVBYZERO | FE_INEXACT);
  return 0;
}

TEST_F(EnvironmentTest, FloatingPointFlagsAreClearedBeforeReturning) {
  ZKsetCallbackErrorTpo(env, raiseDivisionByZero, nullptr);
  EXPECT_EQ(run("XYZ\nQUIT\n"), TPO_OK);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  // This flag is raised by the caller, outside any call. Even a call that only registers a pointer
  // clears it, so a caller who needs its flags must read them before calling the library.
  std::feraiseexcept(FE_OVERFLOW);
  int number = 0;
  double value = 0.0;
  EXPECT_EQ(ZKsetPointerTpo(env, &value, &number), TPO_OK);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

TEST_F(EnvironmentTest, NoIncumbentValuesWithoutAnIntegerSolve) {
  double values[4] = {-1.0, -1.0, -1.0, -1.0};
  // No solve has run, so there is nothing to give, and the caller's array keeps its values.
  EXPECT_EQ(ZKgetCallbackVarPrimalTpo(env, "X", values), TPO_ERR_NO_VALUE);
  EXPECT_EQ(values[0], -1.0);
}

TEST_F(EnvironmentTest, InterfaceCallsFromC) {
  // The C function creates and deletes an environment of its own and removes the log file itself;
  // the fixture lends only the folder.
  EXPECT_EQ(tarpd_c_calls(path("c.log").c_str()), 0);
}

}  // namespace
