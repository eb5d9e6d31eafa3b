// A small engine for unit tests: an initialised state record with a work memory of the given
// number of words attached, and a helper that reads back the lines a routine wrote to a file unit.
#ifndef TESTS_ENGINE_ENGINE_FIXTURE_H
#define TESTS_ENGINE_ENGINE_FIXTURE_H

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/commands/engine_entry.h"
#include "engine/core/cfile.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"

struct TestEngine {
  std::unique_ptr<TPOTYPE> state = std::make_unique<TPOTYPE>();
  std::vector<WORKAREA> memory;
  TPOTYPE *tpo = state.get();
  WORKAREA *work = nullptr;

  explicit TestEngine(int64_t words) {
    INIT(tpo);
    memory.assign(static_cast<size_t>(words), 0);
    work = memory.data();
    tpo->BLK.MEMTOTAL = words;
    INTMEM(work, tpo);
    tpo->WORKADDR = work;
  }

  // A new block of n elements of the type; fails the test unless granted in full.
  int32_t alloc(int32_t type, int32_t n) {
    int32_t blk = 0;
    int32_t status = setBlock(work, tpo, type, n, &blk);
    EXPECT_EQ(status, 0);
    return blk;
  }
  // A new block holding the values, in order from element 1.
  int32_t ints(std::initializer_list<int32_t> values) {
    const int32_t blk = alloc(kTypeInt, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (int32_t v : values) putBlkInt(work, tpo, blk, i++, v);
    return blk;
  }
  int32_t doubles(std::initializer_list<double> values) {
    const int32_t blk = alloc(kTypeDouble, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (double v : values) putBlkDbl(work, tpo, blk, i++, v);
    return blk;
  }
};

// Captures what a routine writes to OUTUNIT: a temporary file made the output unit.
class OutputCapture {
 public:
  explicit OutputCapture(TPOTYPE *tpo) : tpo_(tpo), file_(std::tmpfile()) {
    saved_ = tpo->OUTUNIT;
    tpo->OUTUNIT = fileUnit(file_);
  }
  ~OutputCapture() {
    tpo_->OUTUNIT = saved_;
    std::fclose(file_);
  }
  std::vector<std::string> lines() {
    std::fflush(file_);
    std::rewind(file_);
    std::vector<std::string> out;
    char buffer[2048];
    while (std::fgets(buffer, sizeof buffer, file_) != nullptr) {
      std::string line(buffer);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      out.push_back(line);
    }
    return out;
  }

 private:
  TPOTYPE *tpo_;
  std::FILE *file_;
  TPOUNIT saved_;
};

#endif
