// The engine's walk over its instruction lists: evaluations per second of one long row by the
// numeric interpreter EVALIL and by the symbolic row run SYMROW, and of a set loop by EVALIL.
// The row is x_1 + the sum over i of c_i * exp(sin(x_j) * x_k), with j, k fixed pseudo-random
// variables other than x_1 (20,000 terms over 1,000 variables); the loop is @SUM(S(i): @SIN(i *
// 0.5)) over a primitive set of 100,000 members. The time per evaluation shows the walk's cost per
// instruction.
#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "engine/commands/engine_entry.h"
#include "engine/core/model_blocks.h"
#include "engine/core/tpo_model.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/interpreter/instruction_interpreter.h"
#include "engine/interpreter/scalar_row.h"
#include "engine/interpreter/symbolic_row.h"
#include "engine/language/ilist.h"
#include "engine/language/set_store.h"

namespace {

constexpr int32_t kTerms = 20000;
constexpr int32_t kVars = 1000;
constexpr int32_t kMembers = 100000;

class Engine {
 public:
  Engine() {
    INIT(tpo_);
    memory_.assign(4000000, 0);
    work_ = memory_.data();
    tpo_->BLK.MEMTOTAL = static_cast<int64_t>(memory_.size());
    INTMEM(work_, tpo_);
    tpo_->WORKADDR = work_;
    variables();
    set();
  }

  WORKAREA *work() { return work_; }
  TPOTYPE *tpo() { return tpo_; }

 private:
  int32_t block(int32_t type, int32_t n) {
    int32_t blk = 0;
    setBlock(work_, tpo_, type, n, &blk);
    return blk;
  }
  // Variable 1 is the symbolic run's target; the others are fixed, with values in [-1, 1).
  void variables() {
    int32_t status = 0;
    VARSPC(work_, tpo_, &kVars, &status);
    tpo_->NVARS = kVars;
    if (tpo_->VARPRIMAL == 0) tpo_->VARPRIMAL = block(kTypeDouble, kVars);
    for (int32_t j = 1; j <= kVars; ++j) {
      putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, j, ((j * 37) % 200) / 100.0 - 1.0);
      putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], j, j == 1 ? 3 : 4);
    }
  }
  // Set 1: a primitive set of kMembers members.
  void set() {
    int32_t status = 0;
    SETSPC(work_, tpo_, &status);
    tpo_->NSETS = 1;
    const std::initializer_list<std::pair<int32_t, int32_t>> columns = {
        {kLXSTUB, 1}, {kLASTUB, 1}, {kNNTRYS, kMembers}, {kINANTR, 0}, {kSETDNS, -1}, {kSETEVL, 1}};
    for (const auto &[which, value] : columns)
      putBlkInt(work_, tpo_, tpo_->SETIBLK[which], 1, value);
  }

  std::unique_ptr<TPOTYPE> state_ = std::make_unique<TPOTYPE>();
  TPOTYPE *tpo_ = state_.get();
  std::vector<WORKAREA> memory_;
  WORKAREA *work_ = nullptr;
};

void pushNumber(std::vector<int32_t> *code, double v) {
  int32_t words[2];
  std::memcpy(words, &v, sizeof v);
  code->insert(code->end(), {kOpPushN, words[0], words[1]});
}

std::vector<int32_t> longRow() {
  std::vector<int32_t> code;
  unsigned s = 1109;
  auto next = [&]() { return (s = s * 1103515245u + 12345u) >> 8; };
  for (int32_t i = 0; i < kTerms; ++i) {
    pushNumber(&code, 1.0 + (next() % 100) / 100.0);
    const auto j = static_cast<int32_t>(next() % (kVars - 1)) + 2;
    const auto k = static_cast<int32_t>(next() % (kVars - 1)) + 2;
    code.insert(code.end(), {kOpPushV, j, kOpSin, kOpPushV, k, kOpMul, kOpExp, kOpMul});
    if (i > 0) code.push_back(kOpAdd);
  }
  code.insert(code.end(), {kOpPushV, 1, kOpAdd, kOpEndRow, 0});
  return code;
}

// PUSHZ 1, SETUP 1, GETNEXT to the end, the body, ADD, GOTO back to GETNEXT, POPSET, ENDROW.
std::vector<int32_t> loopRow() {
  std::vector<int32_t> code = {kOpPushZ, 1, kOpSetup, 1, kOpGetNext, 0};
  const auto getnext_operand = static_cast<int32_t>(code.size());
  code.insert(code.end(), {kOpPushX, 1});
  pushNumber(&code, 0.5);
  code.insert(code.end(), {kOpMul, kOpSin, kOpAdd, kOpGoto});
  const auto goto_operand = static_cast<int32_t>(code.size()) + 1;
  code.push_back(getnext_operand - 1 - goto_operand);
  code[getnext_operand - 1] = static_cast<int32_t>(code.size()) + 1 - getnext_operand;
  code.insert(code.end(), {kOpPopSet, kOpEndRow, 0});
  return code;
}

void evaluate(benchmark::State &state, const std::vector<int32_t> &code) {
  Engine engine;
  const int32_t start = 1;
  const auto end = static_cast<int32_t>(code.size());
  const int32_t none = 0;
  for (auto _ : state) {
    int32_t stop = 0;
    int32_t status = 0;
    double accumulator = 0.0;
    double value = 0.0;
    EVALIL(engine.work(), engine.tpo(), code.data(), &start, &end, nullptr, &none, nullptr, &stop,
           &none, &status, &accumulator, &value);
    if (status != kEvalOk) state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(value);
  }
  state.counters["evals/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_InterpretedRow(benchmark::State &state) {
  evaluate(state, longRow());
}
BENCHMARK(BM_InterpretedRow)->Unit(benchmark::kMillisecond);

void BM_InterpretedLoop(benchmark::State &state) {
  evaluate(state, loopRow());
}
BENCHMARK(BM_InterpretedLoop)->Unit(benchmark::kMillisecond);

void BM_SymbolicRow(benchmark::State &state) {
  Engine engine;
  const std::vector<int32_t> code = longRow();
  ScalarRowCode row;
  row.code_start = 1;
  const int32_t target = 1;
  for (auto _ : state) {
    int32_t result = -1;
    SYMROW(engine.work(), engine.tpo(), &row, &target, code.data(), &result);
    if (result != kSymRowLinear) state.SkipWithError("the row is not linear in its target");
    benchmark::DoNotOptimize(result);
  }
  state.counters["evals/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SymbolicRow)->Unit(benchmark::kMillisecond);

}  // namespace
