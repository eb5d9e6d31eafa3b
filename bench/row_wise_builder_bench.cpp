// Loading a generated transport LP of 1,000,000 nonzeros (500 sources, 1,000 destinations) the
// way a modelling system does: the row-wise builder, one call for each row's numbers and one for
// its code, then the build. Reports the time per nonzero and the growth of the process's peak
// memory per nonzero (measured on the first build, when the peak is still rising), next to a
// load of the same matrix with ZKloadLPData.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <vector>

#include "zunka.h"

namespace {

constexpr int kSources = 500;
constexpr int kDestinations = 1000;
constexpr int kVars = kSources * kDestinations;
constexpr int kRows = kSources + kDestinations;
constexpr double kNonzeros = 2.0 * kVars;

int var(int s, int d) {
  return s * kDestinations + d;
}
double cost(int s, int d) {
  return 1.0 + (s * 7 + d * 13) % 97;
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One row as the generator writes it: coef * x joined by EP_PLUS, minus the right-hand side;
// numbers indexed from the running base.
void write_row(const std::vector<int> &vars, double rhs, int base, std::vector<int> *code,
               std::vector<double> *numbers) {
  code->clear();
  numbers->clear();
  for (size_t k = 0; k < vars.size(); ++k) {
    code->insert(code->end(), {EP_PUSH_NUM, base + static_cast<int>(numbers->size()), EP_PUSH_VAR,
                               vars[k], EP_MULTIPLY});
    numbers->push_back(1.0);
    if (k > 0) code->push_back(EP_PLUS);
  }
  code->insert(code->end(), {EP_PUSH_NUM, base + static_cast<int>(numbers->size()), EP_MINUS});
  numbers->push_back(rhs);
}

// The objective, sum of cost * x over all routes, in one row whose numbers take indices 0 ..
// kVars - 1.
int add_objective(SolverModel *model) {
  std::vector<int> code;
  std::vector<double> numbers;
  code.reserve(6 * static_cast<size_t>(kVars));
  for (int j = 0; j < kVars; ++j) {
    code.insert(code.end(), {EP_PUSH_NUM, j, EP_PUSH_VAR, j, EP_MULTIPLY});
    numbers.push_back(cost(j / kDestinations, j % kDestinations));
    if (j > 0) code.push_back(EP_PLUS);
  }
  int out = 0;
  int rc = ZKaddLRWNumbers(model, kVars, numbers.data(), nullptr);
  return rc ? rc : ZKaddLRWobjective(model, 1, static_cast<int>(code.size()), code.data(), &out);
}

int build_transport(SolverModel *model) {
  int rc = ZKloadLPInstRowWise(model, kRows, 1, kVars, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!rc) rc = add_objective(model);
  std::vector<int> code, vars;
  std::vector<double> numbers;
  int base = kVars, out = 0;
  for (int s = 0; s < kSources && rc == 0; ++s) {  // supply: sum over d of x(s, d) <= 2000
    vars.clear();
    for (int d = 0; d < kDestinations; ++d) vars.push_back(var(s, d));
    write_row(vars, 2000.0, base, &code, &numbers);
    rc = ZKaddLRWNumbers(model, static_cast<int>(numbers.size()), numbers.data(), nullptr);
    base += static_cast<int>(numbers.size());
    if (!rc) rc = ZKaddLRWconstraint(model, 'L', static_cast<int>(code.size()), code.data(), &out);
  }
  for (int d = 0; d < kDestinations && rc == 0; ++d) {  // demand: sum over s of x(s, d) >= 900
    vars.clear();
    for (int s = 0; s < kSources; ++s) vars.push_back(var(s, d));
    write_row(vars, 900.0, base, &code, &numbers);
    rc = ZKaddLRWNumbers(model, static_cast<int>(numbers.size()), numbers.data(), nullptr);
    base += static_cast<int>(numbers.size());
    if (!rc) rc = ZKaddLRWconstraint(model, 'G', static_cast<int>(code.size()), code.data(), &out);
  }
  return rc ? rc : ZKbuildLRWModel(model);
}

int load_transport_matrix(SolverModel *model) {
  std::vector<int> begins(kVars + 1), rows(2 * kVars);
  std::vector<double> values(2 * kVars, 1.0), costs(kVars), rhs(kRows), lower(kVars, 0.0);
  std::vector<char> types(kRows);
  for (int s = 0; s < kSources; ++s) {
    for (int d = 0; d < kDestinations; ++d) {
      const int j = var(s, d);
      begins[j] = 2 * j;
      rows[2 * j] = s;
      rows[2 * j + 1] = kSources + d;
      costs[j] = cost(s, d);
    }
  }
  begins[kVars] = 2 * kVars;
  for (int i = 0; i < kRows; ++i) {
    types[i] = i < kSources ? 'L' : 'G';
    rhs[i] = i < kSources ? 2000.0 : 900.0;
  }
  return ZKloadLPData(model, kRows, kVars, 1, 0.0, costs.data(), rhs.data(), types.data(),
                      2 * kVars, begins.data(), nullptr, values.data(), rows.data(), nullptr,
                      nullptr);
}

template <int (*Load)(SolverModel *)>
void BM_Load(benchmark::State &state) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  // The peak is taken on the first load the process makes; run one benchmark at a time
  // (--benchmark_filter) for a figure that belongs to it alone.
  static double peak_bytes_per_nz = -1.0;
  for (auto _ : state) {
    const long before = peak_kib();
    SolverModel *model = ZKcreateModel(env, &error);
    if (Load(model) != 0) state.SkipWithError("the load failed");
    if (peak_bytes_per_nz < 0) peak_bytes_per_nz = (peak_kib() - before) * 1024.0 / kNonzeros;
    state.PauseTiming();
    ZKdeleteModel(&model);
    state.ResumeTiming();
  }
  state.counters["peak_bytes_per_nz"] = peak_bytes_per_nz;
  // Seconds per nonzero (shown with an SI prefix: 40n is 40 ns).
  state.counters["time_per_nz"] = benchmark::Counter(
      kNonzeros, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  ZKdeleteEnv(&env);
}

BENCHMARK(BM_Load<build_transport>)
    ->Name("RowWiseBuilder/transport_1M_nz")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<load_transport_matrix>)
    ->Name("LoadLPData/transport_1M_nz")
    ->Unit(benchmark::kMillisecond);

}  // namespace
