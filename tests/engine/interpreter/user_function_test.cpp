// @USER: the user function library loaded from one folder and called with zero and more
// arguments, a library without the export, and the prompt path without a library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/interpreter/user_function.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"

namespace {

// The build passes in the folder that holds one subfolder per library variant; load() adds the
// subfolder's name.
const std::string kUserLibs = ZK_TEST_USERLIB_DIR;

class UserFunction : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the engine behind tpo still exists when its library
  // is released. It also runs in tests that loaded nothing.
  ~UserFunction() override { UNLOADUSERLIB(tpo); }

  // Takes the values by copy and derives the count from them, so an empty list becomes a call with
  // count 0.
  double user(std::vector<double> values) {
    const auto count = static_cast<int32_t>(values.size());
    return USERFN(tpo, &count, values.data());
  }
  // Fills the two fields of tpo that USERFN works from, naming the folder directly instead of
  // relying on programFolder().
  void load(const std::string &kind) {
    loadUserLibraryFrom((kUserLibs + "/" + kind).c_str(), &tpo->USERLIB, &tpo->USERFNADDR);
  }

  RecordingHost host;
  TestEngine engine{4096};
  // Must stay below engine: members are initialized in the order of declaration, and this pointer
  // is read from engine.
  TPOTYPE *tpo = engine.tpo;
};

TEST_F(UserFunction, LibraryFunctionGetsTheCountAndTheValuesInOrder) {
  load("good");
  ASSERT_NE(tpo->USERFNADDR, nullptr);
  EXPECT_EQ(user({}), 7.0);  // count 0
  const std::vector<double> values = {2.0, 3.0, 5.0};
  const int32_t count = 3;
  // With three values the library adds 7 + 1000 * 3 to 1 * 2 + 2 * 3 + 3 * 5, giving 3030. Swapped
  // values would change the weighted sum.
  EXPECT_EQ(USERFN(tpo, &count, values.data()), 3007.0 + 2.0 + 6.0 + 15.0);
  EXPECT_EQ(values[0], 2.0);  // the function changed only its copy
  double result = 0.0;
  // The callback takes the count by value and hands the result back through a pointer, with 0 as
  // its status. Count 1 makes the library use only the first value: 7 + 1000 + 2 = 1009.
  EXPECT_EQ(USERCALCCBK(nullptr, 1, const_cast<double *>(values.data()), tpo, &result), 0);
  EXPECT_EQ(result, 1009.0);
  // A loaded library answers by itself, so neither the prompt's event loop nor a message box may
  // appear.
  EXPECT_TRUE(host.callsNamed({"EVENTLOOP", "SIGBOXF"}).empty());
  // Unloading clears both fields. The fixture's destructor unloads once more, so a second call has
  // to be harmless.
  UNLOADUSERLIB(tpo);
  EXPECT_EQ(tpo->USERLIB, nullptr);
  EXPECT_EQ(tpo->USERFNADDR, nullptr);
}

TEST_F(UserFunction, LibraryWithoutTheExportIsReportedAndLeftUnloaded) {
  load("misnamed");
  EXPECT_EQ(tpo->USERLIB, nullptr);
  EXPECT_EQ(tpo->USERFNADDR, nullptr);
  // The message box tells this case from a missing library, which stays silent.
  EXPECT_EQ(host.callsNamed({"SIGBOXF"}),
            (std::vector<std::string>{
                "SIGBOXF(TARPO was unable to locate exported function MYUSER in MYUSER.DLL.)"}));
}

TEST_F(UserFunction, MissingLibraryIsSilent) {
  // An absolute folder without a library, a relative one and an empty one all leave the handle
  // null.
  for (const std::string &folder :
       {kUserLibs + "/none", std::string("userlib/good"), std::string()}) {
    loadUserLibraryFrom(folder.c_str(), &tpo->USERLIB, &tpo->USERFNADDR);
    EXPECT_EQ(tpo->USERLIB, nullptr) << folder;  // a relative folder is never searched
  }
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(programFolder().empty());
}

TEST_F(UserFunction, WithoutALibraryTheFirstCallAsksAndLaterCallsRemember) {
  // One answer is queued for three calls, so the later two depend on the remembered value.
  host.input = {"-3"};
  EXPECT_EQ(user({1.5, -2e-6}), -3.0);
  EXPECT_EQ(host.screen, (std::vector<std::string>{
                             "",
                             "  Call To @USER Function",
                             "  ----------------------",
                             "  The  @USER function may be replaced by a function of your",
                             "  own design.  This  provides  you  with the ability to add",
                             "  your own custom functions to the TARPO language. For more",
                             "  information, please see the TARPO documentation.",
                             "",
                             "   Number of arguments:   2",
                             "",
                             "  Argument Values:",
                             "     1.5000",
                             "   -0.20000E-05",
                             "",
                             "Please input a value for @USER to return for this run:",
                         }));
  // The first answer clears the wish to ask; without that the calls below would prompt again.
  EXPECT_EQ(tpo->ASKUSERVAL, 0);
  const size_t asked = host.callsNamed({"EVENTLOOP"}).size();
  // The remembered value is returned whatever the number of arguments.
  EXPECT_EQ(user({}), -3.0);
  EXPECT_EQ(user({4.0, 5.0, 6.0}), -3.0);
  EXPECT_EQ(host.callsNamed({"EVENTLOOP"}).size(), asked);  // never asked again
}

TEST_F(UserFunction, TerseOutputAsksWithoutTheExplanation) {
  tpo->TERSEO = 1;
  host.input = {"2.5"};
  EXPECT_EQ(user({1.0}), 2.5);
  EXPECT_EQ(host.screen,
            (std::vector<std::string>{"Please input a value for @USER to return for this run:"}));
}

TEST_F(UserFunction, AnswersAreASignAndANumber) {
  // A sign may be followed by blanks before the number. A lone sign, a word and no input at all
  // give 0.
  const std::pair<std::vector<std::string>, double> cases[] = {
      {{"+2.5"}, 2.5}, {{"  -  4"}, -4.0}, {{"-"}, 0.0}, {{"abc"}, 0.0}, {{}, 0.0},
  };
  for (const auto &[answer, value] : cases) {
    // Each case needs its own engine, because an answer is remembered in tpo and would be returned
    // for the next case.
    TestEngine fresh(4096);
    fresh.tpo->TERSEO = 1;
    host.input.assign(answer.begin(), answer.end());
    const int32_t none = 0;
    EXPECT_EQ(USERFN(fresh.tpo, &none, nullptr), value) << (answer.empty() ? "" : answer[0]);
    // An answer that reads as 0 is remembered too, so the flag rather than the value tells that
    // the question was asked.
    EXPECT_EQ(fresh.tpo->USERKNOWN, 1);
  }
}

TEST(UserCalculation, RegistrationReportsTheLibrarysStatus) {
  TestEngine engine(64);
  // A null callback is turned down with a status code.
  EXPECT_EQ(SETUSERCALC(nullptr, engine.tpo), ZKERR_NULL_POINTER);
}

}  // namespace
