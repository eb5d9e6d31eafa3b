// What the data-link tests share: the solved small model with a recording host, the lists in
// the forms the link routines take, and the python maker and reader of workbooks.
#ifndef TESTS_ENGINE_DATALINKS_LINK_TEST_SUPPORT_H
#define TESTS_ENGINE_DATALINKS_LINK_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/recording_host.h"
#include "tests/engine/small_model.h"

// The solved small model (small_model.h) with a recording host, dual and range computations on
// and no message shown yet (MSGLAST -1).
class LinkModel : public SolvedModel {
 protected:
  RecordingHost host;

  void SetUp() override {
    SolvedModel::SetUp();
    e.tpo->DUALCO = 2;
    e.tpo->MSGLAST = -1;
  }

  // The screen lines from `first` on.
  std::vector<std::string> screenFrom(size_t first) const {
    return {host.screen.begin() + static_cast<std::ptrdiff_t>(first), host.screen.end()};
  }
};

// "A\0B\0\0": names each ended by a NUL, the list by one more.
inline std::string nulList(const std::vector<std::string> &names) {
  std::string list;
  for (const std::string &name : names) list += name + '\0';
  return list + '\0';
}

// The output of a command, and whether it ended with status 0.
inline std::string commandOutput(const std::string &command, bool *ok) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *ok = false;
    return output;
  }
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  *ok = pclose(pipe) == 0;
  return output;
}

// The cells of each named range of a saved workbook as openpyxl reads them (export_workbook.py
// beside the tests), by range name.
inline std::map<std::string, std::vector<std::string>> readWorkbookRanges(
    const std::string &book, const std::vector<std::string> &names) {
  std::string command = std::string(ZK_TEST_PYTHON) + " " + std::string(ZK_TEST_SOURCE_DIR) +
                        "/export_workbook.py read " + book;
  for (const std::string &name : names) command += " " + name;
  bool ok = false;
  std::istringstream lines(commandOutput(command, &ok));
  EXPECT_TRUE(ok);
  std::map<std::string, std::vector<std::string>> cells;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    if (line.back() == '\t') fields.emplace_back();
    cells[fields.front()] = {fields.begin() + 1, fields.end()};
  }
  return cells;
}

#endif
