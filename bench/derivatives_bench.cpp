// Gradient and Hessian evaluations per second of one large sparse nonlinear row by the
// instruction interpreter, against the plain value evaluation and against finite differences.
// The row is sum over i of c_i * exp(sin(x_j) * x_k) over 20,000 terms and 500 variables, with
// j, k fixed pseudo-random indices. A gradient by the tape should cost a small multiple of a
// value; the differences cost two values per variable.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "zunka.h"

namespace {

constexpr int kTerms = 20000;
constexpr int kVars = 500;

struct Row {
  std::vector<int> code;
  std::vector<double> c, x;
  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
  int error = 0;

  Row() {
    unsigned s = 1109;
    auto next = [&]() { return (s = s * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < kTerms; ++i) {
      const int j = static_cast<int>(next() % kVars), k = static_cast<int>(next() % kVars);
      c.push_back(1.0 + (next() % 100) / 100.0);
      code.insert(code.end(), {EP_PUSH_NUM, i, EP_PUSH_VAR, j, EP_SIN, EP_PUSH_VAR, k, EP_MULTIPLY,
                               EP_EXP, EP_MULTIPLY});
      if (i > 0) code.push_back(EP_PLUS);
    }
    for (int v = 0; v < kVars; ++v) x.push_back((next() % 200) / 100.0 - 1.0);
    // The objective is x_0; the row is the constraint.
    const int sense = 1, obj_beg = static_cast<int>(code.size()), obj_len = 2, con_beg = 0;
    const int con_len = obj_beg;
    code.insert(code.end(), {EP_PUSH_VAR, 0});
    env = ZKcreateEnv(&error, nullptr);
    if (!error) model = ZKcreateModel(env, &error);
    if (!error)
      error = ZKloadNLPCode(model, 1, 1, kVars, kTerms, &sense, "L", nullptr, code.data(),
                            static_cast<int>(code.size()), nullptr, c.data(), nullptr, &obj_beg,
                            &obj_len, &con_beg, &con_len, nullptr, nullptr);
  }
  int value(const double *point, double *v) const {
    return ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, point, nullptr, nullptr, v, nullptr, nullptr,
                             nullptr);
  }
};

const Row &row() {
  static const Row r;
  return r;
}

bool ready(benchmark::State &state) {
  if (row().error == 0) return true;
  state.SkipWithError(("load failed: " + std::to_string(row().error)).c_str());
  return false;
}

void count(benchmark::State &state) {
  state.counters["evals/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Value(benchmark::State &state) {
  if (!ready(state)) return;
  double v = 0.0;
  for (auto _ : state) {
    if (row().value(row().x.data(), &v)) state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(v);
  }
  count(state);
}
BENCHMARK(BM_Value)->Unit(benchmark::kMillisecond);

// Mode -2 (tape) or mode 4 with order 1 (second-order records).
void BM_Gradient(benchmark::State &state) {
  if (!ready(state)) return;
  const int mode = static_cast<int>(state.range(0));
  std::vector<double> g(kVars);
  for (auto _ : state) {
    if (ZKexecuteInstruct(row().model, mode, 1, 0, mode == 4 ? 1 : 0, 0, 0, row().x.data(), nullptr,
                          nullptr, nullptr, g.data(), nullptr, nullptr))
      state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(g.data());
  }
  count(state);
}
BENCHMARK(BM_Gradient)->Arg(-2)->Arg(4)->Unit(benchmark::kMillisecond);

// One forward pass per variable (mode 2).
void BM_GradientForwardPerVariable(benchmark::State &state) {
  if (!ready(state)) return;
  std::vector<double> g(kVars);
  for (auto _ : state) {
    for (int j = 0; j < kVars; ++j)
      ZKexecuteInstruct(row().model, 2, 1, 0, j, 0, 0, row().x.data(), nullptr, nullptr, nullptr,
                        &g[j], nullptr, nullptr);
    benchmark::DoNotOptimize(g.data());
  }
  count(state);
}
BENCHMARK(BM_GradientForwardPerVariable)->Unit(benchmark::kMillisecond);

void BM_GradientCentralDifferences(benchmark::State &state) {
  if (!ready(state)) return;
  std::vector<double> g(kVars), point = row().x;
  for (auto _ : state) {
    for (int j = 0; j < kVars; ++j) {
      const double h = 1e-6 * (1 + std::fabs(point[j]));
      double up = 0, down = 0;
      point[j] += h;
      row().value(point.data(), &up);
      point[j] -= 2 * h;
      row().value(point.data(), &down);
      point[j] += h;
      g[j] = (up - down) / (2 * h);
    }
    benchmark::DoNotOptimize(g.data());
  }
  count(state);
}
BENCHMARK(BM_GradientCentralDifferences)->Unit(benchmark::kMillisecond);

// The Hessian over the row's variables by the second-order pass (mode 4, order 2).
void BM_Hessian(benchmark::State &state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    if (ZKexecuteInstruct(row().model, 4, 1, 0, 2, 0, 0, row().x.data(), nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr))
      state.SkipWithError("evaluation failed");
  }
  count(state);
}
BENCHMARK(BM_Hessian)->Unit(benchmark::kMillisecond);

// The Hessian by central differences of tape gradients: two gradients per variable.
void BM_HessianDifferencesOfGradients(benchmark::State &state) {
  if (!ready(state)) return;
  std::vector<double> up(kVars), down(kVars), column(kVars), point = row().x;
  for (auto _ : state) {
    for (int j = 0; j < kVars; ++j) {
      const double h = 1e-5 * (1 + std::fabs(point[j]));
      point[j] += h;
      ZKexecuteInstruct(row().model, -2, 1, 0, 0, 0, 0, point.data(), nullptr, nullptr, nullptr,
                        up.data(), nullptr, nullptr);
      point[j] -= 2 * h;
      ZKexecuteInstruct(row().model, -2, 1, 0, 0, 0, 0, point.data(), nullptr, nullptr, nullptr,
                        down.data(), nullptr, nullptr);
      point[j] += h;
      for (int i = 0; i < kVars; ++i) column[i] = (up[i] - down[i]) / (2 * h);
      benchmark::DoNotOptimize(column.data());
    }
  }
  count(state);
}
BENCHMARK(BM_HessianDifferencesOfGradients)->Unit(benchmark::kMillisecond);

}  // namespace
