// A small generated stochastic program as the stochastic declarations leave it, for the tests
// of the declaration checks and of the hand-over to the solver model.
//
// Three stages (0, 1, 2). Variables, with their positions in the generated model:
//   6 z  fixed by the analyzer          position 1 (F = 1)
//   1 x  stage 0                        position 2
//   2 y  stage 1                        position 3
//   3 r1 random parameter, stage 1      position 4   value 10
//   4 r2 random parameter, stage 2      position 5   value 6   (N = 4 explicit, G = 2 random)
//   5 p  parameter (data)               position 6
//   7..10 the elements of the attributes OUTC (1) and PROB (2) of set SCEN (members A, B):
//         OUTC(A) = 3, PROB(A) = 0.25, OUTC(B) = 4, PROB(B) = 0.75, positions 7..10
// Rows: 5 solved (position 1), 1 the objective (position 2), 2 stage 0, 3 stage 1, 4 stage 2.
// Outcome table 1 "DEMAND": one value per outcome, outcomes (0.5, 5) and (0.5, 7).
// Distributions: 1 normal(10, 2) of r1; 2 the table DEMAND for r2.
#ifndef TESTS_ENGINE_EXECUTOR_STOCHASTIC_MODEL_H
#define TESTS_ENGINE_EXECUTOR_STOCHASTIC_MODEL_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/core/model_blocks.h"
#include "engine/core/name_hash.h"
#include "engine/core/workmem.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/set_builder.h"

struct StochasticModel {
  static constexpr int32_t kX = 1, kY = 2, kR1 = 3, kR2 = 4, kP = 5, kZ = 6;
  static constexpr int32_t kOutcomeAttribute = 1, kProbabilityAttribute = 2;
  static constexpr int32_t kOutcA = 7, kProbA = 8, kOutcB = 9, kProbB = 10;

  TestEngine e{400000};

  StochasticModel() {
    SetBuilder sets(e);
    const int32_t scen = sets.declare("SCEN", {}, 2);
    sets.nameAttributes(scen, {"OUTC", "PROB"});
    EXPECT_EQ(sets.define(scen, {"A", "B"}), 0);

    // The generated layout: every variable numbered without gaps, the attribute elements last.
    TPOTYPE *t = e.tpo;
    t->SPSTAGES = 3;
    t->NVARTOP = 0;
    int32_t status = 0;
    const int32_t want = 10;
    VARSPC(e.work, t, &want, &status);
    EXPECT_EQ(status, 0);
    sets.put(kINANTR, scen, kOutcA);
    t->NVARS = 10;
    const int32_t stages[] = {0, 0, 1, -1, -2, MAXINT, MAXINT, MAXINT, MAXINT, MAXINT, MAXINT};
    const double values[] = {0, 0, 0, 10, 6, 0, 0, 3, 0.25, 4, 0.75};
    for (int32_t j = 1; j <= 10; ++j) {
      putBlkInt(e.work, t, t->VARSTGBLK, j, stages[j]);
      putBlkDbl(e.work, t, t->VARPRIMAL, j, values[j]);
      putBlkInt(e.work, t, t->VARIBLK[kVarStatus], j, j >= kOutcA ? 6 : 0);
    }
    t->GENPOSBLK = ints({2, 3, 4, 5, 6, 1, 7, 8, 9, 10});
    t->GENOFFSET = 1;
    t->NGENCOLS = 4;
    t->NRANDOM = 2;

    t->NROWS = 5;
    ROWSPC(e.work, t, &t->NROWS, &status);
    EXPECT_EQ(status, 0);
    const int32_t row_positions[] = {0, 2, 3, 4, 5, 1};
    for (int32_t i = 1; i <= 5; ++i) {
      putBlkInt(e.work, t, t->ROWIBLK[kRowGenPos], i, row_positions[i]);
    }
    t->OBJROW = 1;
    t->ROWSTGBLK = ints({MAXINT, 0, 1, 2, MAXINT});
    t->ROWSTGMARK = ints({0, 0, 0, 0, 0});

    t->SPDATBLK = e.alloc(kTypeDouble, 1000);
    t->SPTABPOS = e.alloc(kTypeInt, 16);
    t->SPDSTPOS = e.alloc(kTypeInt, 16);
    addTable("DEMAND", {1, 1, 2, 2, 0.5, 5, 0.5, 7});
    addDistribution({2, 0, 0, 1, kR1, 10, 2});
    addDistribution({1, 1, 0, 1, kR2});
  }

  int32_t ints(std::initializer_list<int32_t> values) { return e.ints(values); }
  int32_t doubles(std::initializer_list<double> values) { return e.doubles(values); }
  // Appends words to the distribution data; returns the position of the first.
  int32_t data(std::initializer_list<double> words) {
    const int32_t start = e.tpo->SPDATCNT + 1;
    for (double w : words) putBlkDbl(e.work, e.tpo, e.tpo->SPDATBLK, ++e.tpo->SPDATCNT, w);
    return start;
  }
  int32_t addTable(const std::string &name, std::initializer_list<double> record) {
    EXPECT_EQ(
        insertName(e.work, e.tpo, e.tpo->DSTNAMES, name.c_str(), static_cast<int32_t>(name.size())),
        0);
    const int32_t t = ++e.tpo->SPTABCNT;
    putBlkInt(e.work, e.tpo, e.tpo->SPTABPOS, t, data(record));
    return t;
  }
  int32_t addDistribution(std::initializer_list<double> record) {
    const int32_t i = ++e.tpo->SPDSTCNT;
    putBlkInt(e.work, e.tpo, e.tpo->SPDSTPOS, i, data(record));
    return i;
  }
  // Replaces the record of distribution i.
  void replaceDistribution(int32_t i, std::initializer_list<double> record) {
    putBlkInt(e.work, e.tpo, e.tpo->SPDSTPOS, i, data(record));
  }
  void replaceTable(int32_t t, std::initializer_list<double> record) {
    putBlkInt(e.work, e.tpo, e.tpo->SPTABPOS, t, data(record));
  }
  void setStage(int32_t j, int32_t stage) { putBlkInt(e.work, e.tpo, e.tpo->VARSTGBLK, j, stage); }
  int32_t stage(int32_t j) const { return getBlkInt(e.work, e.tpo, e.tpo->VARSTGBLK, j); }
  int32_t stageMark(int32_t j) const { return getBlkInt(e.work, e.tpo, e.tpo->VARSTGMARK, j); }
  int32_t rowStage(int32_t i) const { return getBlkInt(e.work, e.tpo, e.tpo->ROWSTGBLK, i); }
  int32_t rowStageMark(int32_t i) const { return getBlkInt(e.work, e.tpo, e.tpo->ROWSTGMARK, i); }
};

#endif
