// The engine's last generation stage on transport models: the rows of a compiled model (the
// instruction list the compiler writes for @SUM loops over sources and destinations, with the
// costs as data) translated row by row and handed to the library, through the linear route
// (GENLPROW and the row-wise builder) and through the scalarizing route (SCALARIZEMODEL and one
// ZKloadNLPCode). Sizes grow from 100 x 100 to 500 x 1,000 sources and destinations; each model
// has 3 nonzeros per route (objective, supply and demand rows). Reports the time per nonzero.
//
// The model: sets S and D, the dense derived set L = S x D with the attributes C (cost, data)
// and X (the variable); MIN = @SUM(S(i): @SUM(D(j): C(i, j) * X(i, j))); for each i
// @SUM(D(j): X(i, j)) <= 2000; for each j @SUM(S(i): X(i, j)) >= 900.
#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/commands/engine_entry.h"
#include "engine/core/model_blocks.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/generator/scalar_model.h"
#include "engine/generator/scalarize.h"
#include "engine/language/ilist.h"
#include "engine/language/set_store.h"
#include "zunka.h"

namespace {

constexpr int32_t kS = 1, kD = 2, kL = 3;
constexpr int32_t kCost = 1, kX = 2;  // columns of L

class Transport {
 public:
  Transport(int32_t sources, int32_t destinations)
      : m_(sources), n_(destinations), routes_(sources * destinations) {
    INIT(tpo_);
    memory_.assign(static_cast<size_t>(40) * routes_ + 4000000, 0);
    work_ = memory_.data();
    tpo_->BLK.MEMTOTAL = static_cast<int64_t>(memory_.size());
    INTMEM(work_, tpo_);
    tpo_->WORKADDR = work_;
    sets();
    variables();
    rows();
    int32_t error = 0;
    tpo_->SOLVENV = ZKcreateEnv(&error, nullptr);
  }
  ~Transport() {
    ZKdeleteModelZ(&tpo_->SOLVMODEL);
    ZKdeleteEnvZ(&tpo_->SOLVENV);
  }
  Transport(const Transport &) = delete;
  Transport &operator=(const Transport &) = delete;

  double nonzeros() const { return 3.0 * routes_; }
  int32_t linearRoute() {
    CRTMODEL(tpo_);
    return GENLPROW(work_, tpo_);
  }
  int32_t scalarizingRoute() {
    CRTMODEL(tpo_);
    const int32_t status = SCALARIZEMODEL(work_, tpo_);
    if (status != 0) return status;
    const int32_t cons = tpo_->LPDATCNT[kSclRowBegin], objs = 1, vars = tpo_->NGENCOLS;
    const int32_t nums = tpo_->LPDATCNT[kSclNumbers], length = tpo_->LPDATCNT[kSclCode], no = 0;
    const auto array = [this](int32_t k) { return scalarArray(work_, tpo_, k); };
    return ZKloadNLPCodeZ(&tpo_->SOLVMODEL, &cons, &objs, &vars, &nums, &tpo_->SCLOBJSENSE,
                          static_cast<const char *>(array(kSclRowType)),
                          static_cast<const char *>(array(kSclVarType)),
                          static_cast<const int32_t *>(array(kSclCode)), &length, &no, nullptr,
                          static_cast<const double *>(array(kSclNumbers)), &no, nullptr,
                          &tpo_->SCLOBJBEG, &tpo_->SCLOBJLEN,
                          static_cast<const int32_t *>(array(kSclRowBegin)),
                          static_cast<const int32_t *>(array(kSclRowLength)),
                          static_cast<const double *>(array(kSclLower)),
                          static_cast<const double *>(array(kSclUpper)));
  }

 private:
  int32_t block(int32_t type, int32_t n) {
    int32_t blk = 0;
    setBlock(work_, tpo_, type, n, &blk);
    return blk;
  }
  void column(int32_t which, std::initializer_list<int32_t> values) {
    int32_t g = 1;
    for (int32_t v : values) putBlkInt(work_, tpo_, tpo_->SETIBLK[which], g++, v);
  }
  void sets() {
    int32_t status = 0;
    SETSPC(work_, tpo_, &status);
    tpo_->NSETS = 3;
    tpo_->NATTR = 2;
    column(kLXSTUB, {1, 1, 1});
    column(kLASTUB, {1, 1, 1});
    column(kNNTRYS, {m_, n_, routes_});
    column(kINANTR, {0, 0, 1});
    column(kSETDNS, {-1, -1, -1});
    column(kSETEVL, {1, 1, 1});
    tpo_->NDXSTB = block(kTypeInt, 2);
    putBlkInt(work_, tpo_, tpo_->NDXSTB, 1, kS);
    putBlkInt(work_, tpo_, tpo_->NDXSTB, 2, kD);
    tpo_->NDXSTBCNT = 2;
  }
  // Two variables per route, its cost (known) and X; X(i, j) is solver column (i-1) n + j.
  void variables() {
    const int32_t total = 2 * routes_;
    int32_t status = 0;
    VARSPC(work_, tpo_, &total, &status);
    tpo_->NVARS = total;
    if (tpo_->VARPRIMAL == 0) tpo_->VARPRIMAL = block(kTypeDouble, total);
    for (int32_t *blk : {&tpo_->GENCLSBLK, &tpo_->GENPOSBLK, &tpo_->ANABLK[kColOrder], &tpo_->GENINTBLK}) {
      *blk = block(kTypeInt, total);
    }
    tpo_->GENLOBLK = block(kTypeDouble, total);
    tpo_->GENUPBLK = block(kTypeDouble, total);
    for (int32_t r = 1; r <= routes_; ++r) {
      const int32_t cost = 2 * r - 1, x = 2 * r;
      putBlkInt(work_, tpo_, tpo_->GENCLSBLK, cost, 4);
      putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, cost, 1.0 + (r * 7) % 97);
      putBlkInt(work_, tpo_, tpo_->GENPOSBLK, x, r);
      putBlkInt(work_, tpo_, tpo_->ANABLK[kColOrder], r, x);
      putBlkInt(work_, tpo_, tpo_->GENPOSBLK, cost, routes_ + r);
      putBlkInt(work_, tpo_, tpo_->ANABLK[kColOrder], routes_ + r, cost);
      putBlkInt(work_, tpo_, tpo_->GENCLSBLK, x, 3);
      putBlkDbl(work_, tpo_, tpo_->GENUPBLK, x, tpo_->BIGNUM);
    }
    tpo_->GENOFFSET = 0;
    tpo_->NGENCOLS = routes_;
    tpo_->STOCIND = -1;
  }

  // The instruction list, as the compiler lays it out.
  void op(int32_t code) { il_.push_back(code); }
  void op(int32_t code, int32_t operand) {
    il_.push_back(code);
    il_.push_back(operand);
  }
  void number(double v) {
    int32_t words[2];
    std::memcpy(words, &v, sizeof v);
    il_.insert(il_.end(), {kOpPushN, words[0], words[1]});
  }
  int32_t next() const { return static_cast<int32_t>(il_.size()) + 1; }
  // L's element in column q, the source in index slot a and the destination in slot b.
  void element(int32_t q, int32_t a, int32_t b) {
    op(kOpBegSubscr);
    op(kOpPushX, a);
    op(kOpPushX, b);
    op(kOpEndSubscr);
    op(kOpPushS, q);
    il_.push_back(kL);
  }
  template <typename Body>
  void sum(int32_t set, Body body) {
    op(kOpPushZ, 1);
    op(kOpSetup, set);
    const int32_t p = next() + 1;
    op(kOpGetNext, 0);
    body();
    op(kOpAdd);
    const auto n = static_cast<int32_t>(il_.size());
    op(kOpGoto, p - (n + 3));
    op(kOpPopSet);
    il_[static_cast<size_t>(p - 1)] = n + 3 - p;
    op(kOpNopParen, 41);
  }
  int32_t row(int32_t nrtype, int32_t set, int32_t member, std::vector<int32_t> *tuples) {
    const int32_t r = ++tpo_->NROWS;
    putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowSense], r, nrtype);
    putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowInt5], r, starts_[static_cast<size_t>(set)]);
    putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowGenPos], r, r);
    int32_t t = 0;
    if (member > 0) {
      t = static_cast<int32_t>(tuples->size()) + 1;
      tuples->insert(tuples->end(), {1, set, member});
    }
    putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowTuple], r, t);
    return r;
  }
  void rows() {
    starts_[0] = next();
    sum(kS, [&] {
      sum(kD, [&] {
        element(kCost, 1, 2);
        element(kX, 1, 2);
        op(kOpMul);
      });
    });
    op(kOpEndRow, 0);
    starts_[kS] = next();
    sum(kD, [&] { element(kX, 1, 2); });
    number(2000);
    op(kOpSub);
    op(kOpEndRow, 0);
    starts_[kD] = next();
    sum(kS, [&] { element(kX, 2, 1); });
    number(900);
    op(kOpSub);
    op(kOpEndRow, 0);
    tpo_->INSBLK = block(kTypeInt, static_cast<int32_t>(il_.size()));
    for (size_t i = 0; i < il_.size(); ++i) putBlkInt(work_, tpo_, tpo_->INSBLK, i + 1, il_[i]);

    const int32_t count = 1 + m_ + n_;
    int32_t status = 0;
    ROWSPC(work_, tpo_, &count, &status);
    std::vector<int32_t> tuples;
    tpo_->OBJROW = row(kRowMinimize, 0, 0, &tuples);
    for (int32_t i = 1; i <= m_; ++i) row(kRowLess, kS, i, &tuples);
    for (int32_t j = 1; j <= n_; ++j) row(kRowGreater, kD, j, &tuples);
    tpo_->ROWTUPBLK = block(kTypeInt, static_cast<int32_t>(tuples.size()));
    for (size_t i = 0; i < tuples.size(); ++i) {
      putBlkInt(work_, tpo_, tpo_->ROWTUPBLK, i + 1, tuples[i]);
    }
    tpo_->ANABLK[kRowOrder] = block(kTypeInt, count);
    for (int32_t r = 1; r <= count; ++r) putBlkInt(work_, tpo_, tpo_->ANABLK[kRowOrder], r, r);
  }

  std::unique_ptr<TPOTYPE> state_ = std::make_unique<TPOTYPE>();
  TPOTYPE *tpo_ = state_.get();
  std::vector<WORKAREA> memory_;
  WORKAREA *work_ = nullptr;
  int32_t m_, n_, routes_;
  std::vector<int32_t> il_;
  int32_t starts_[3] = {};
};

template <int32_t (Transport::*Route)()>
void BM_Route(benchmark::State &state) {
  Transport model(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    if ((model.*Route)() != 0) state.SkipWithError("the route failed");
  }
  // Seconds per nonzero (shown with an SI prefix: 400n is 400 ns, i.e. 2.5 M nonzeros a second).
  state.counters["time_per_nz"] =
      benchmark::Counter(model.nonzeros(), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

BENCHMARK(BM_Route<&Transport::linearRoute>)
    ->Name("LinearRoute/transport")
    ->Args({100, 100})
    ->Args({300, 300})
    ->Args({500, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Route<&Transport::scalarizingRoute>)
    ->Name("ScalarizingRoute/transport")
    ->Args({100, 100})
    ->Args({300, 300})
    ->Args({500, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
