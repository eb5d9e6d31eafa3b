// By-reference entry points: every one returns what its export returns for the same values, and
// the values taken by reference reach the export with their own width.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/byref_entry.h"
#include "tests/support/lp_fixture.h"

namespace {

// Checks by-reference entry points against the exports they wrap. Signature splits an export's
// pointer type into its result and a tuple of its argument values. compare_on_null_values takes
// the arity from that tuple and lets compare_calls make both calls on one set of values. Rows for
// these comparisons come from the included table file through ZK_BYREF, and one test runs them in
// turn. The ModelFixture tests then pass real values, so that a value read with the wrong width or
// from the wrong place shows in a result.
template <auto Export>
struct Signature;
template <typename R, typename... A, R (*Export)(A...)>
struct Signature<Export> {
  using Result = R;
  using Values = std::tuple<std::remove_cv_t<A>...>;
};

// Calls the export and its entry point with the same argument values (NULL handles, zeros and
// NULL arrays, on which every export answers without touching anything) and compares the
// results. Arguments at the positions ByRef... go to the entry point as pointers to the values.
template <auto Export, int... ByRef, typename Entry, size_t... I>
void compare_calls(Entry &entry, std::index_sequence<I...>) {
  using Sig = Signature<Export>;
  // Value-initialised, so pointers start as NULL and numbers as zero; both calls share this tuple.
  typename Sig::Values values{};
  // The index arrives as an integral_constant because a plain function parameter could not be used
  // as a template argument. decltype(auto) keeps the reference that std::get returns in the
  // by-value branch.
  auto argument = [&values](auto index) -> decltype(auto) {
    constexpr size_t k = decltype(index)::value;
    // ByRef positions count from 1 and tuple indices from 0: position 1 makes get<0> go out as a
    // pointer.
    if constexpr (byref_detail::kTakenByRef<k + 1, ByRef...>)
      return &std::get<k>(values);
    else
      return std::get<k>(values);
  };
  // A void export leaves nothing to compare, so both calls just have to return.
  if constexpr (std::is_void_v<typename Sig::Result>) {
    Export(std::get<I>(values)...);
    entry(argument(std::integral_constant<size_t, I>{})...);
  } else {
    auto expected = Export(std::get<I>(values)...);
    EXPECT_EQ(entry(argument(std::integral_constant<size_t, I>{})...), expected);
  }
}

template <auto Export, int... ByRef, typename Entry>
void compare_on_null_values(Entry &entry) {
  constexpr size_t arity = std::tuple_size_v<typename Signature<Export>::Values>;
  compare_calls<Export, ByRef...>(entry, std::make_index_sequence<arity>{});
}

// std::function gives the differently instantiated comparisons one type, so they fit in a single
// array.
struct TableRow {
  const char *name;
  std::function<void()> compare;
};

// ZK_BYREF(F, 1, 2) becomes a row named "FByRef" that calls compare_on_null_values<&F, 1,
// 2>(FByRef). __VA_OPT__ drops the comma when no positions are given.
#define ZK_BYREF(name, ...) \
  {#name "ByRef", [] { compare_on_null_values<&name __VA_OPT__(, ) __VA_ARGS__>(name##ByRef); }},
const TableRow kTable[] = {
#include "api/byref_table.def"
};
#undef ZK_BYREF

TEST(ByRefEntryTable, EveryEntryPointReturnsWhatItsExportReturns) {
  for (const TableRow &row : kTable) {
    // Failures are reported from the same lines of compare_calls, so the trace has to name the
    // entry point.
    SCOPED_TRACE(row.name);
    row.compare();
  }
}

// ---- On a loaded model ----------------------------------------------------------------------

// min x0 + x1  s.t.  x0 + x1 >= 2,  0 <= x0, x1 <= 10: optimum 2.
LpData two_column_lp() {
  LpData lp;
  lp.m = 1;
  lp.n = 2;
  lp.costs = {1, 1};
  lp.rhs = {2};
  lp.types = "G";
  // n + 1 column starts: column 0 holds entry 0 and column 1 holds entry 1, both in row 0.
  lp.begins = {0, 1, 2};
  lp.rows = {0, 0};
  lp.values = {1, 1};
  lp.lower = {0, 0};
  lp.upper = {10, 10};
  return lp;
}

struct ByRefEntryTest : ModelFixture {};

TEST_F(ByRefEntryTest, LoadAndSolveThroughTheEntryPoints) {
  LpData lp = two_column_lp();
  int m = lp.m, n = lp.n, sense = 1, nnz = 2;
  // Added to the optimum of 2, this gives the 2.5 expected below; a lost constant would give 2.
  double constant = 0.5;
  ASSERT_EQ(ZKloadLPDataByRef(&model, &m, &n, &sense, &constant, lp.costs.data(), lp.rhs.data(),
                              lp.types.data(), &nnz, lp.begins.data(), nullptr, lp.values.data(),
                              lp.rows.data(), lp.lower.data(), lp.upper.data()),
            0);
  int method = 2, status = 0;
  ASSERT_EQ(ZKoptimizeByRef(&model, &method, &status), 0);
  EXPECT_EQ(status, 2);
  int item = ZK_DINFO_POBJ;
  double objective = 0;
  ASSERT_EQ(ZKgetInfoByRef(&model, &item, &objective), 0);
  EXPECT_DOUBLE_EQ(objective, 2.5);
  double new_constant = 4.25;
  ASSERT_EQ(ZKmodifyObjConstantByRef(&model, &new_constant), 0);
  EXPECT_EQ(model->obj_const, 4.25);
  // The reference itself is valid but the handle it leads to is NULL, which must give the export's
  // error 2010.
  SolverModel *none = nullptr;
  EXPECT_EQ(ZKmodifyObjConstantByRef(&none, &new_constant), 2010);
}

TEST_F(ByRefEntryTest, ParameterSetThroughTheEntryPointMatchesTheExport) {
  int id = ZK_DPARAM_SOLVER_FEASTOL;
  double value = 3e-7, read = 0;
  ASSERT_EQ(ZKsetModelDouParameterByRef(&model, &id, &value), 0);
  ASSERT_EQ(ZKgetModelDouParameter(model, id, &read), 0);
  EXPECT_EQ(read, 3e-7);
  // Cleared so that the second read cannot pass on the value left by the first.
  read = 0;
  ASSERT_EQ(ZKgetModelDouParameterByRef(&model, &id, &read), 0);
  EXPECT_EQ(read, 3e-7);
  SolverModel *none = nullptr;
  EXPECT_EQ(ZKsetModelDouParameterByRef(&none, &id, &value),
            ZKsetModelDouParameter(nullptr, id, value));
  EXPECT_EQ(ZKsetModelDouParameterByRef(&none, &id, &value), 2010);
  int int_id = ZK_IPARAM_OBJSENSE, minus_one = -1, sense = 0;
  ASSERT_EQ(ZKsetModelIntParameterByRef(&model, &int_id, &minus_one), 0);
  ASSERT_EQ(ZKgetModelIntParameterByRef(&model, &int_id, &sense), 0);
  EXPECT_EQ(sense, -1);
}

TEST_F(ByRefEntryTest, NameDataThroughTheEntryPointLeavesConeNames) {
  ASSERT_EQ(two_column_lp().load(model), 0);
  int begins[] = {0, 2}, members[] = {0, 1};
  char *cone_names[] = {const_cast<char *>("k")};
  ASSERT_EQ(ZKloadConeData(model, 1, "Q", begins, members), 0);
  ASSERT_EQ(ZKloadNameData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           cone_names),
            0);
  char *rows[] = {const_cast<char *>("r")};
  char *cols[] = {const_cast<char *>("x"), const_cast<char *>("y")};
  // This entry point takes no cone names, so the name "k" stored before must survive the call.
  ASSERT_EQ(ZKloadNameDataByRef(&model, "t", nullptr, nullptr, nullptr, nullptr, rows, cols), 0);
  char name[16];
  ASSERT_EQ(ZKgetConeNamei(model, 0, name), 0);
  EXPECT_EQ(std::string(name), "k");
  ASSERT_EQ(ZKgetVariableNamej(model, 1, name), 0);
  EXPECT_EQ(std::string(name), "y");
}

TEST(ByRefEntryEnvironment, CreateAndDeleteBehaveAsTheirExports) {
  // Starts at -1 so that the 0 checked below must have been written by the creation.
  int error = -1;
  SolverEnv *env = ZKcreateEnvByRef(&error, nullptr);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(error, 0);
  SolverModel *model = ZKcreateModelByRef(&env, &error);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(ZKdeleteModelByRef(&model), 0);
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(ZKdeleteEnvByRef(&env), 0);
  EXPECT_EQ(env, nullptr);
}

}  // namespace
