// A small compiled model built by hand, for tests of the name services and of everything that
// reads the model's tables:
//   scalar variable Z0 (variable 1);
//   set I = {A, B} with attributes X and Y: variables 2..5 are X(A), Y(A), X(B), Y(B);
//   set J = {P, Q} without attributes;
//   set IJ(I, J) = {(A, Q), (B, P)} with attribute FLOW: variables 6 and 7;
//   rows: 1 DEM( B), 2 TOTAL, 3..12 unnamed.
#ifndef TESTS_ENGINE_SMALL_MODEL_H
#define TESTS_ENGINE_SMALL_MODEL_H

#include <cstring>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/model_blocks.h"
#include "engine/core/name_hash.h"
#include "engine/core/names.h"
#include "tests/engine/engine_fixture.h"

class SmallModel : public ::testing::Test {
 protected:
  TestEngine e{200000};

  void SetUp() override {
    int32_t status = 0;
    SETSPC(e.work, e.tpo, &status);
    ASSERT_EQ(status, 0);
    NAMETAB sets{e.tpo->SETNAMBLK, 0, e.tpo->SETCAP, 0, 0};
    for (const char *s : {"I", "J", "IJ"}) insert(sets, s);
    e.tpo->SETSLOTBLK = sets.SLOTBLK;
    e.tpo->SETNSLOT = sets.NSLOT;
    e.tpo->NSETS = 3;
    for (const char *m : {"A", "B", "P", "Q"}) insert(e.tpo->MEMBNAMES, m);
    for (const char *a : {"X", "Y", "FLOW"}) insert(e.tpo->ATTRNAMES, a);
    e.tpo->NATTR = 3;
    e.tpo->IDOWNR = intBlock({1, 1, 3});
    insert(e.tpo->SCLNAMES, "Z0");
    insert(e.tpo->ROWNAMES, "DEM");
    insert(e.tpo->ROWNAMES, "TOTAL");
    setColumn(kLXSTUB, {1, 1, 1});
    setColumn(kLASTUB, {1, 3, 3});
    setColumn(kINXNTR, {1, 3, 1});
    setColumn(kNNTRYS, {2, 2, 2});
    setColumn(kINANTR, {2, 0, 6});
    e.tpo->NDXSTB = intBlock({1, 2});
    e.tpo->NDXSTBCNT = 2;
    e.tpo->NDRVEL = intBlock({1, 2, 2, 1});
    e.tpo->NVARS = 7;
    int32_t rows = 12;
    e.tpo->NROWS = rows;
    ROWSPC(e.work, e.tpo, &rows, &status);
    ASSERT_EQ(status, 0);
    e.tpo->ROWTUPBLK = intBlock({1, 1, 2});
    putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], 1, 1);
    putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowTuple], 1, 1);
    putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], 2, 2);
  }

  void insert(NAMETAB &t, const char *name) {
    ASSERT_EQ(insertName(e.work, e.tpo, t, name, static_cast<int32_t>(std::strlen(name))), 0);
  }
  void setColumn(int32_t which, std::initializer_list<int32_t> values) {
    int32_t g = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[which], g++, v);
  }
  int32_t intBlock(std::initializer_list<int32_t> values) {
    int32_t blk = e.alloc(kTypeInt, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, blk, i++, v);
    return blk;
  }
  int32_t dblBlock(std::initializer_list<double> values) {
    int32_t blk = e.alloc(kTypeDouble, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (double v : values) putBlkDbl(e.work, e.tpo, blk, i++, v);
    return blk;
  }
  std::string varName(int32_t j, int32_t capacity = 80) {
    std::string buffer(static_cast<size_t>(capacity), '#');
    int32_t length = capacity;
    VARNAME(e.work, e.tpo, &j, buffer.data(), &length);
    return buffer.substr(0, static_cast<size_t>(length));
  }
  std::string rowName(int32_t i, int32_t capacity = 80) {
    std::string buffer(static_cast<size_t>(capacity), '#');
    int32_t length = capacity;
    ROWNAME(e.work, e.tpo, &i, buffer.data(), &length);
    return buffer.substr(0, static_cast<size_t>(length));
  }
};

// The same model with a solution and its generation data:
//   primal values Z0 = 5, X = (1, 0), Y = (2e-8, -3), FLOW = (1e-7, 4);
//   reduced costs 0.5 for every variable;
//   rows 1 DEM( B) (sense 1, slack 3, dual 2), 2 TOTAL (the objective, sense 2, slack 10,
//   dual 1), 3 DEM( A) (sense -1, slack -4, dual -1e-9), 4..12 unnamed;
//   rows 1..3 are generated rows 1..3 (row 2 nonlinear), the others were substituted;
//   range-store entries (RRNGLOBLK, RRNGUPBLK) = (p, 10 * p) at position p, which holds generated
//   row p - 1 (the objective's entry comes first); per column (column, 10 * column);
//   variables: Z0 integer in [0, 9], X(A) free, X(B) fixed (class 4), FLOW( B, P) nonlinear;
//   dual and range values exist, the report zero tolerance is 1e-7.
class SolvedModel : public SmallModel {
 protected:
  void SetUp() override {
    SmallModel::SetUp();
    TPOTYPE *t = e.tpo;
    t->ROWTUPBLK = intBlock({1, 1, 2, 1, 1, 1});
    putBlkInt(e.work, t, t->ROWIBLK[kRowNameNo], 3, 1);
    putBlkInt(e.work, t, t->ROWIBLK[kRowTuple], 3, 4);
    setRowColumn(kRowSense, {1, 2, -1});
    setRowColumn(kRowGenPos, {11, 12, 13});
    t->GENOFFSET = 10;
    t->NMODROWS = 3;
    t->OBJROW = 2;
    t->GENROWNOBLK = intBlock({1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    t->GENROWNLBLK = intBlock({0, 2, 0});
    t->RNGTHRESH = 0;
    t->ROWSLACK = dblBlock({3, 10, -4, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    t->ROWDUAL = dblBlock({2, 1, -1e-9, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    t->RRNGLOBLK = dblBlock({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    t->RRNGUPBLK = dblBlock({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    t->VARPRIMAL = dblBlock({5, 1, 2e-8, 0, -3, 1e-7, 4});
    t->VARREDCOST = dblBlock({0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    t->GENLOBLK = dblBlock({0, 0, 0, 0, 0, 0, 0});
    t->GENUPBLK = dblBlock({9, -1e307, 1e307, 1e307, 1e307, 1e307, 1e307});
    t->GENINTBLK = intBlock({1, 0, 0, 0, 0, 0, 0});
    t->GENCLSBLK = intBlock({0, 0, 0, 4, 0, 0, 0});
    t->GENPOSBLK = intBlock({11, 12, 13, 14, 15, 16, 17});
    t->GENNLCOLBLK = intBlock({0, 0, 0, 0, 0, 0, 1});
    t->VRNGLOBLK = dblBlock({1, 2, 3, 4, 5, 6, 7});
    t->VRNGUPBLK = dblBlock({10, 20, 30, 40, 50, 60, 70});
    t->SOLINDIC = 2;
    t->SOLVSTAT = 1;
    t->CUTOFF = 1e-7;
  }

  void setRowColumn(int32_t which, std::initializer_list<int32_t> values) {
    int32_t i = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[which], i++, v);
  }

  // Gives every row of family `family` an index tuple of n indices (all members A of set I).
  void giveFamilyIndices(int32_t family, int32_t n) {
    int32_t blk = e.alloc(kTypeInt, 1 + 2 * n);
    putBlkInt(e.work, e.tpo, blk, 1, n);
    for (int32_t k = 1; k <= n; ++k) {
      putBlkInt(e.work, e.tpo, blk, 1 + k, 1);
      putBlkInt(e.work, e.tpo, blk, 1 + n + k, 1);
    }
    e.tpo->ROWTUPBLK = blk;
    for (int32_t i = 1; i <= e.tpo->NROWS; ++i) {
      if (getBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], i) == family) {
        putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowTuple], i, 1);
      }
    }
  }
};

#endif
