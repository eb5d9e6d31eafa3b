// A callable-library environment for tests: a temporary folder for log and divert files, the
// engine's output of each run kept in a log file there (so tests stay silent), and the engine
// messages that reached the error callback.
#ifndef TESTS_CALLABLE_CALLABLE_FIXTURE_H
#define TESTS_CALLABLE_CALLABLE_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "callable/tpo_env.h"
#include "tarpd.h"
#include "tests/support/temp_folder.h"

// One engine message as the error callback received it.
struct ReceivedMessage {
  int number;
  std::string text;
};

class CallableTest : public ::testing::Test {
 protected:
  CallableTest() {
    env = ZKcreateEnvTpo();
    ZKsetCallbackErrorTpo(env, collectMessage, &messages);
  }
  ~CallableTest() override { ZKdeleteEnvTpo(env); }

  static int collectMessage(TpoEnv *, void *user_data, int number, const char *text) {
    static_cast<std::vector<ReceivedMessage> *>(user_data)->push_back({number, text});
    return 0;
  }

  // Runs the script with the engine's output in the log file "run.log" (which holds the last
  // run's output); returns ZKexecuteScriptTpo's result.
  int run(const std::string &script) {
    EXPECT_EQ(ZKopenLogFileTpo(env, path("run.log").c_str()), TPO_OK);
    const int result = ZKexecuteScriptTpo(env, script.c_str());
    EXPECT_EQ(ZKcloseLogFileTpo(env), TPO_OK);
    return result;
  }

  std::vector<int> messageNumbers() const {
    std::vector<int> numbers;
    for (const ReceivedMessage &m : messages) numbers.push_back(m.number);
    return numbers;
  }

  std::string path(const std::string &name) const { return (dir_ / name).string(); }

  std::string fileText(const std::string &name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<std::string> fileLines(const std::string &name) const {
    std::ifstream in(dir_ / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  bool fileHasLine(const std::string &name, const std::string &line) const {
    const std::vector<std::string> lines = fileLines(name);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  TpoEnv *env = nullptr;
  std::vector<ReceivedMessage> messages;
  zktest::TempFolder folder_;
  std::filesystem::path dir_ = folder_.path();
};

#endif
