// A small generated model for the tests of the matrix generator: three primitive sets with one
// variable attribute each, the scalar variables behind them in the generator's blocks, and rows
// whose code is assembled by hand and placed in the instruction list.
//
// Sets: 1 = I (3 members, variables x(1..3) = 1..3), 2 = E (empty), 3 = J (300 members,
// variables y(1..300) = 4..303). Every variable starts unknown and continuous in [0, 1e307],
// at its own position of the variable order; no variable is fixed (F = 0), all are solver
// variables.
#ifndef TESTS_ENGINE_EXECUTOR_GENERATED_MODEL_H
#define TESTS_ENGINE_EXECUTOR_GENERATED_MODEL_H

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/model_blocks.h"
#include "engine/core/model_release.h"
#include "engine/core/workmem.h"
#include "engine/generator/scalar_model.h"
#include "engine/language/ilist.h"
#include "engine/language/set_store.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/instruction_list.h"

inline constexpr int32_t kSetI = 1;
inline constexpr int32_t kSetEmpty = 2;
inline constexpr int32_t kSetJ = 3;
inline constexpr int32_t kModelVars = 303;

// The element of the set's variable attribute whose subscript is the value in index slot k.
inline List element(int32_t set, int32_t slot) {
  List l;
  l.op(kOpBegSubscr).op(kOpPushX, slot).op(kOpEndSubscr).op(kOpPushS, 1);
  l.w.push_back(set);
  return l;
}

// A set loop as the compiler lays it out: the seed (PUSHZ 1 for a sum, PUSH INF and NEGATE for a
// maximum), SETUP, GETNEXT over the body and the accumulating code, GOTO back, POPSET, then
// NOP ) with the loop kind's operand.
inline List loop(List l, int32_t seed_kind, int32_t set, const List &body, int32_t accumulate,
                 int32_t close) {
  if (seed_kind == kOpPushZ) l.op(kOpPushZ, 1);
  if (seed_kind == kOpMax) l.op(kOpPushInf).op(kOpNegate);
  l.op(kOpSetup, set);
  const int32_t p = l.next() + 1;
  l.op(kOpGetNext, 0);
  l.w.insert(l.w.end(), body.w.begin(), body.w.end());
  l.op(accumulate);
  const auto n = static_cast<int32_t>(l.w.size());
  l.op(kOpGoto, p - (n + 3));
  l.op(kOpPopSet);
  l.w[static_cast<size_t>(p - 1)] = n + 3 - p;
  if (close != 0) l.op(kOpNopParen, close);
  return l;
}

struct GeneratedModel {
  TestEngine e{600000};

  GeneratedModel() {
    int32_t status = 0;
    SETSPC(e.work, e.tpo, &status);
    EXPECT_EQ(status, 0);
    e.tpo->NSETS = 3;
    e.tpo->NATTR = 3;
    column(kLXSTUB, {1, 1, 1, 1});
    column(kLASTUB, {1, 2, 3, 4});
    column(kNNTRYS, {3, 0, 300});
    column(kINXNTR, {1, 4, 4});
    column(kINANTR, {1, 4, 4});
    column(kSETDNS, {-1, -1, -1});
    column(kSETEVL, {1, 1, 1});
    const int32_t vars = kModelVars;
    VARSPC(e.work, e.tpo, &vars, &status);
    EXPECT_EQ(status, 0);
    e.tpo->NVARS = kModelVars;
    if (e.tpo->VARPRIMAL == 0) e.tpo->VARPRIMAL = e.alloc(kTypeDouble, kModelVars);
    e.tpo->GENCLSBLK = e.alloc(kTypeInt, kModelVars);
    e.tpo->GENPOSBLK = e.alloc(kTypeInt, kModelVars);
    e.tpo->ANABLK[kColOrder] = e.alloc(kTypeInt, kModelVars);
    e.tpo->GENINTBLK = e.alloc(kTypeInt, kModelVars);
    e.tpo->GENLOBLK = e.alloc(kTypeDouble, kModelVars);
    e.tpo->GENUPBLK = e.alloc(kTypeDouble, kModelVars);
    for (int32_t j = 1; j <= kModelVars; ++j) {
      putBlkInt(e.work, e.tpo, e.tpo->GENCLSBLK, j, 3);
      putBlkInt(e.work, e.tpo, e.tpo->GENPOSBLK, j, j);
      putBlkInt(e.work, e.tpo, e.tpo->ANABLK[kColOrder], j, j);
      putBlkInt(e.work, e.tpo, e.tpo->GENINTBLK, j, 0);
      putBlkDbl(e.work, e.tpo, e.tpo->GENLOBLK, j, 0.0);
      putBlkDbl(e.work, e.tpo, e.tpo->GENUPBLK, j, e.tpo->BIGNUM);
    }
    e.tpo->GENOFFSET = 0;
    e.tpo->NGENCOLS = kModelVars;
    e.tpo->STOCIND = -1;
  }

  // The store's heap arrays live outside the work memory.
  ~GeneratedModel() { RLSLPDAT(e.tpo); }
  GeneratedModel(const GeneratedModel &) = delete;
  GeneratedModel &operator=(const GeneratedModel &) = delete;

  void column(int32_t which, std::initializer_list<int32_t> values) {
    int32_t g = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, e.tpo->SETIBLK[which], g++, v);
  }
  int32_t block(const std::vector<int32_t> &values) {
    const int32_t blk = e.alloc(kTypeInt, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (int32_t v : values) putBlkInt(e.work, e.tpo, blk, i++, v);
    return blk;
  }
  // Makes variable j known with the value v (fixed by the structural analyzer).
  void fix(int32_t j, double v) {
    putBlkInt(e.work, e.tpo, e.tpo->GENCLSBLK, j, 4);
    putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j, v);
  }

  // Rows: their code one after another in the instruction list, each closed by ENDROW, and their
  // index tuples (the sets and the members) in the tuple list.
  List ilist;
  std::vector<int32_t> tuples;
  struct Row {
    int32_t start;
    int32_t nrtype;
    int32_t tuple;
  };
  std::vector<Row> rows;

  int32_t addRow(List code, int32_t nrtype, const std::vector<int32_t> &sets = {},
                 const std::vector<int32_t> &members = {}) {
    const int32_t start = ilist.next();
    code.op(kOpEndRow, 0);
    ilist.w.insert(ilist.w.end(), code.w.begin(), code.w.end());
    int32_t t = 0;
    if (!sets.empty()) {
      t = static_cast<int32_t>(tuples.size()) + 1;
      tuples.push_back(static_cast<int32_t>(sets.size()));
      tuples.insert(tuples.end(), sets.begin(), sets.end());
      tuples.insert(tuples.end(), members.begin(), members.end());
    }
    rows.push_back({start, nrtype, t});
    return static_cast<int32_t>(rows.size());
  }
  // Places the rows in the model, in the given row order (position -> row; default: as added).
  void finishRows(std::vector<int32_t> order = {}) {
    const auto n = static_cast<int32_t>(rows.size());
    int32_t status = 0;
    ROWSPC(e.work, e.tpo, &n, &status);
    ASSERT_EQ(status, 0);
    e.tpo->NROWS = n;
    if (order.empty()) {
      for (int32_t r = 1; r <= n; ++r) order.push_back(r);
    }
    e.tpo->INSBLK = block(ilist.w);
    if (!tuples.empty()) e.tpo->ROWTUPBLK = block(tuples);
    e.tpo->ANABLK[kRowOrder] = block(order);
    e.tpo->OBJROW = 0;
    for (int32_t r = 1; r <= n; ++r) {
      const Row &row = rows[static_cast<size_t>(r - 1)];
      putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowSense], r, row.nrtype);
      putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowInt5], r, row.start);
      putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowTuple], r, row.tuple);
      putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowNameNo], r, 0);
      if (row.nrtype == kRowMinimize || row.nrtype == kRowMaximize) e.tpo->OBJROW = r;
    }
    for (int32_t p = 1; p <= n; ++p) {
      putBlkInt(e.work, e.tpo, e.tpo->ROWIBLK[kRowGenPos], order[static_cast<size_t>(p - 1)], p);
    }
  }

  // The code array and the number table of the store.
  std::vector<int32_t> code() const {
    const auto *w = static_cast<const int32_t *>(scalarArray(e.work, e.tpo, kSclCode));
    return w == nullptr ? std::vector<int32_t>{}
                        : std::vector<int32_t>(w, w + e.tpo->LPDATCNT[kSclCode]);
  }
  std::vector<double> numbers() const {
    const auto *v = static_cast<const double *>(scalarArray(e.work, e.tpo, kSclNumbers));
    return v == nullptr ? std::vector<double>{}
                        : std::vector<double>(v, v + e.tpo->LPDATCNT[kSclNumbers]);
  }
};

#endif
