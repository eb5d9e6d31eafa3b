// The host callback contract: the null host fills every slot with the cautious answer, the check
// names the first callback a build calls that a table lacks, and the engine refuses to start
// without it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/commands/engine_entry.h"
#include "engine/core/engine_init.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/host_unit.h"
#include "tests/engine/recording_host.h"

namespace {

TEST(HostContract, TheNullHostIsCompleteForBothBuilds) {
  EXPECT_EQ(missingHostCallback(nullHostCallbacks(), HostBuild::kGraphical), nullptr);
  EXPECT_EQ(missingHostCallback(nullHostCallbacks(), HostBuild::kCallable), nullptr);
}

TEST(HostContract, TheFirstMissingCallbackIsNamed) {
  HOSTCALLBACKS table = nullHostCallbacks();
  table.CLRSOLVETIME = nullptr;
  EXPECT_STREQ(missingHostCallback(table, HostBuild::kGraphical), "CLRSOLVETIME");
  // The callable build does not call it.
  EXPECT_EQ(missingHostCallback(table, HostBuild::kCallable), nullptr);
  table = nullHostCallbacks();
  table.GETPTRNAMES = nullptr;
  EXPECT_EQ(missingHostCallback(table, HostBuild::kGraphical), nullptr);
  EXPECT_STREQ(missingHostCallback(table, HostBuild::kCallable), "GETPTRNAMES");
  EXPECT_STREQ(missingHostCallback(HOSTCALLBACKS{}, HostBuild::kGraphical), "TEXTOUTF");
}

TEST(HostContract, TheNullHostGivesTheCautiousAnswers) {
  const HOSTCALLBACKS &host = nullHostCallbacks();
  char buffer[8] = "x";
  int32_t length = 5;
  int32_t stop = 0;
  host.EVENTLOOP(buffer, sizeof buffer, &length, &stop);
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(length, 0);
  int32_t answer = 5;
  host.GETRSPC("?", 2, buffer, sizeof buffer, &answer);
  EXPECT_EQ(answer, 0);
  int32_t halt = 1;
  host.WARN("w", 1, &halt);
  EXPECT_EQ(halt, 0);
  int32_t flag = 1;
  host.USERINTERRUPT(nullptr, &flag);
  EXPECT_EQ(flag, 0);
  const int32_t pointer = 1, count = 1;
  double value = 0.0;
  EXPECT_GT(host.GETPTRVALS(nullptr, &pointer, &count, &value), 0);
  EXPECT_GT(host.PUTPTRVALS(nullptr, &pointer, &count, &value), 0);
  EXPECT_EQ(host.PAWS(nullptr, "p", 1, &count) & 1, 0);
  EXPECT_EQ(host.MARKASZUNKAMODEL(nullptr) & 1, 0);
  int32_t script = 80;
  host.GETCALLINPUT(nullptr, buffer, &script);
  EXPECT_EQ(script, 0);
}

TEST(HostContract, TheEngineRefusesToStartWithACallbackMissing) {
  RecordingHost recording;
  HOSTCALLBACKS table = hostCallbacks();
  table.SELECTMULTIMIPSOLUTION = nullptr;
  SETHOSTCALLBACKS(&table);
  EXPECT_STREQ(MISSINGHOSTCALLBACK(), "SELECTMULTIMIPSOLUTION");
  auto tpo = std::make_unique<TPOTYPE>();
  INIT(tpo.get());
  void *context = nullptr;
  EXPECT_EQ(TARPO(tpo.get(), &context), -1);
  EXPECT_TRUE(recording.calls.empty());  // not even the banner
}

}  // namespace
