// Evaluations per second of a 100,000-term nonlinear objective by the instruction interpreter,
// against the same expression compiled as C++. The objective is
// sum over i of c_i * exp(sin(x_j) * x_k) with j, k fixed pseudo-random indices; the ratio of
// the two items' times is the interpreter's overhead.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "zunka.h"

namespace {

constexpr int kTerms = 100000;
constexpr int kVars = 1000;

struct Objective {
  std::vector<int> j, k;
  std::vector<double> c, x;
  Objective() {
    unsigned s = 1109;
    auto next = [&]() { return (s = s * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < kTerms; ++i) {
      j.push_back(static_cast<int>(next() % kVars));
      k.push_back(static_cast<int>(next() % kVars));
      c.push_back(1.0 + (next() % 100) / 100.0);
    }
    for (int v = 0; v < kVars; ++v) x.push_back((next() % 200) / 100.0 - 1.0);
  }
};

const Objective &objective() {
  static const Objective o;
  return o;
}

void BM_CompiledObjective(benchmark::State &state) {
  const Objective &o = objective();
  for (auto _ : state) {
    double total = 0.0;
    for (int i = 0; i < kTerms; ++i)
      total += o.c[i] * std::exp(std::sin(o.x[o.j[i]]) * o.x[o.k[i]]);
    benchmark::DoNotOptimize(total);
  }
  state.counters["evals/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompiledObjective)->Unit(benchmark::kMillisecond);

void BM_InterpretedObjective(benchmark::State &state) {
  const Objective &o = objective();
  std::vector<int> code;
  for (int i = 0; i < kTerms; ++i) {
    code.insert(code.end(), {EP_PUSH_NUM, i, EP_PUSH_VAR, o.j[i], EP_SIN, EP_PUSH_VAR, o.k[i],
                             EP_MULTIPLY, EP_EXP, EP_MULTIPLY});
    if (i > 0) code.push_back(EP_PLUS);
  }
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  // The loader wants one constraint at least: x_0 as a row of its own.
  const int sense = 1, beg = 0, len = static_cast<int>(code.size()), con_beg = len, con_len = 2;
  code.insert(code.end(), {EP_PUSH_VAR, 0});
  error =
      ZKloadNLPCode(model, 1, 1, kVars, kTerms, &sense, "L", nullptr, code.data(), len + con_len,
                    nullptr, o.c.data(), nullptr, &beg, &len, &con_beg, &con_len, nullptr, nullptr);
  if (error) {
    state.SkipWithError(("load failed: " + std::to_string(error)).c_str());
    return;
  }
  for (auto _ : state) {
    double value = 0.0;
    const int rc = ZKexecuteInstruct(model, 1, 0, 0, 0, 0, 0, o.x.data(), nullptr, nullptr, &value,
                                     nullptr, nullptr, nullptr);
    if (rc) state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(value);
  }
  state.counters["evals/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ZKdeleteEnv(&env);
}
BENCHMARK(BM_InterpretedObjective)->Unit(benchmark::kMillisecond);

}  // namespace
