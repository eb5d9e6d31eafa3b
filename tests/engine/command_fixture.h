// A fixture for tests of the command loop and its commands: an engine with work memory, the
// recording host feeding command lines, a temporary folder for take and divert files, and
// helpers that read back the messages shown and the files written.
#ifndef TESTS_ENGINE_COMMAND_FIXTURE_H
#define TESTS_ENGINE_COMMAND_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/commands/command_loop.h"
#include "engine/core/command_input.h"
#include "engine/core/output_diversion.h"
#include "engine/solve/solver_env.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "tests/support/temp_folder.h"

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    // A command window line that is never empty: the main prompt is not shown, so screen lines
    // hold only what the engine wrote.
    host.command_window_line = "x";
  }
  ~CommandTest() override {
    CLRTAKE(tpo);
    while (tpo->DIVDEPTH > 0) DORVRT(tpo);
    RVRTOUT(tpo);
    DELETEZUNKA(tpo);
  }

  // Enters a small linear model through the loop, with a solver environment to generate it in,
  // and forgets the calls and screen lines that made it.
  void enterModel() {
    CREATEZUNKA(tpo);
    run({"MODEL:", "MIN = X;", "X >= 1;", "END"});
    host.calls.clear();
    host.screen.clear();
  }

  // Runs the command loop on the given terminal lines (the host asks the engine to stop when
  // they are used up).
  void run(const std::vector<std::string> &lines) {
    for (const std::string &line : lines) host.input.push_back(line);
    void *context = nullptr;
    COMMND(engine.work, tpo, &context);
  }

  // The numbers of the messages shown, in order.
  std::vector<int32_t> messages() const { return host.messageNumbers(); }

  bool screenHas(const std::string &line) const {
    return std::find(host.screen.begin(), host.screen.end(), line) != host.screen.end();
  }

  std::string path(const std::string &name) const { return (dir_ / name).string(); }

  std::string file(const std::string &name, const std::string &text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return path(name);
  }

  std::vector<std::string> fileLines(const std::string &name) const {
    std::ifstream in(dir_ / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // First, so that it goes last, after the engine has closed its files.
  zktest::TempFolder folder_;
  TestEngine engine{200000};
  TPOTYPE *tpo = engine.tpo;
  RecordingHost host;
  std::filesystem::path dir_ = folder_.path();
};

#endif
