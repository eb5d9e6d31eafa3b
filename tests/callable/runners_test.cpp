// The one-call script runners: their argument counts, log files, pointer lists and positions,
// and the statuses they report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "callable/script_runners.h"
#include "callable_fixture.h"

namespace {

class RunnersTest : public CallableTest {
 protected:
  // QXCSCRIPT with the four entries; its status. What the engine prints is kept off the screen.
  int qxc(const char *script, const std::string &log, void *const *addresses, int count) {
    void *const arguments[4] = {const_cast<char *>(script),
                                log.empty() ? nullptr : const_cast<char *>(log.c_str()), nullptr,
                                const_cast<void **>(addresses)};
    int status = -1;
    testing::internal::CaptureStdout();
    QXCSCRIPT(arguments, &count, &status);
    testing::internal::GetCapturedStdout();
    return status;
  }
  int qxvb(const char *script, const std::string &log, int count, double *values,
           const int *positions) {
    int status = -1;
    testing::internal::CaptureStdout();
    QXVBSCRIPT(script, log.empty() ? nullptr : log.c_str(), &count, values, positions, &status);
    testing::internal::GetCapturedStdout();
    return status;
  }
  bool exists(const std::string &name) const { return std::filesystem::exists(path(name)); }
};

TEST_F(RunnersTest, AddressVectorRunnerChecksItsScriptAndCount) {
  EXPECT_EQ(qxc(nullptr, "", nullptr, 1), 1);
  EXPECT_EQ(qxc("QUIT", "", nullptr, 0), 1);
  EXPECT_EQ(qxc("QUIT", "", nullptr, 5), 1);
  int status = -1;
  const int count = 1;
  QXCSCRIPT(nullptr, &count, &status);
  EXPECT_EQ(status, 1);
}

TEST_F(RunnersTest, AddressVectorRunnerUsesTheLogFromCountTwoOn) {
  // Count 1 runs the script without the log file the vector names.
  EXPECT_EQ(qxc("GENL\nQUIT", path("one.log"), nullptr, 1), 0);
  EXPECT_FALSE(exists("one.log"));
  EXPECT_EQ(qxc("GENL\nQUIT", path("two.log"), nullptr, 2), 0);
  EXPECT_TRUE(fileHasLine("two.log", "  Command disregarded."));
  EXPECT_EQ(qxc("QUIT", path("no/such/folder.log"), nullptr, 2), 3);
}

TEST_F(RunnersTest, AddressVectorRunnerRegistersTheListUntilItsZeroEntry) {
  double a = 1.0;
  double b = 2.0;
  void *const empty[1] = {nullptr};
  void *const two[3] = {&a, &b, nullptr};
  EXPECT_EQ(qxc("QUIT", "", empty, 4), 0);
  EXPECT_EQ(qxc("QUIT", "", two, 4), 0);
  // Errors inside the script leave the status 0.
  EXPECT_EQ(qxc("XYZ\nQUIT", "", two, 3), 0);
}

TEST_F(RunnersTest, PositionRunnerStatuses) {
  double values[3] = {1.0, 2.0, 3.0};
  const int none[1] = {0};
  const int first[2] = {1, 0};
  EXPECT_EQ(qxvb(nullptr, "", 0, values, none), 1);
  // positions[0] = 0: the count and the array are not looked at.
  EXPECT_EQ(qxvb("QUIT", "", 7, nullptr, none), 0);
  EXPECT_EQ(qxvb("QUIT", "", 1, nullptr, nullptr), 0);
  EXPECT_EQ(qxvb("QUIT", "", 1, nullptr, first), 1);
  EXPECT_EQ(qxvb("QUIT", "", 2, values, first), 1);
  EXPECT_EQ(qxvb("QUIT", "", 1, values, first), 0);
  // A log file that cannot be opened is status 2 here (3 for the address vector runner).
  EXPECT_EQ(qxvb("QUIT", path("no/such/folder.log"), 0, values, none), 2);
  EXPECT_EQ(qxvb("GENL\nQUIT", path("run.log"), 0, values, none), 0);
  EXPECT_TRUE(fileHasLine("run.log", "  Command disregarded."));
}

TEST_F(RunnersTest, PositionsNameTheElementOfEachPointer) {
  double values[3] = {1.0, 2.0, 3.0};
  const int positions[2] = {3, 1};
  EXPECT_EQ(registerPositions(env, 2, values, positions), 0);
  ASSERT_EQ(env->pointers.size(), 2u);
  EXPECT_EQ(env->pointers[0].address, &values[2]);
  EXPECT_EQ(env->pointers[1].address, &values[0]);
}

}  // namespace
