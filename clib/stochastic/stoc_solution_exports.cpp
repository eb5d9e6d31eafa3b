// The exports that read the solution of the last stochastic solve by scenario and by node, and
// write its reports. The primal queries and the reports read the derived (sampled) record when
// there is one; the other vectors read it first and then the model's own record, whose answer
// stands.
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "stochastic/scenario_solution.h"
#include "stochastic/stoc_export_records.h"
#include "zunka.h"

namespace {

// The derived record first, then the main one: an error on the derived record is returned at
// once, else the main record's answer.
template <typename Query>
int derived_then_main(SolverModel *model, Query query) {
  StocData *sd = nullptr;
  // The record is looked up before model is dereferenced below, and a failed lookup ends the call
  // here.
  ZK_CALL(stoc_record_of(model, false, &sd));
  // Both queries write through the same caller's pointer, so the main record is asked last to
  // leave its values there. A scenario or stage that the derived record refuses ends the call
  // before the main record is reached.
  if (model->stoc_derived) ZK_CALL(query(model->stoc_derived));
  return query(sd);
}

// Puts the query to a single record, the one stoc_queried_record picks. The lookup of sd serves as
// the check that the model has a stochastic record; its value is not used afterwards.
template <typename Query>
int derived_first(SolverModel *model, Query query) {
  StocData *sd = nullptr;
  ZK_CALL(stoc_record_of(model, false, &sd));
  return query(stoc_queried_record(model));
}

// The lambda captures its arguments by reference, which holds because derived_then_main runs it
// before returning and does not store it.
int scenario_vector(SolverModel *model, int scenario, SolutionVector kind, double *out) {
  return derived_then_main(
      model, [&](StocData *sd) { return spex_get_scenario_vector(sd, scenario, kind, out); });
}

int node_vector(SolverModel *model, int scenario, int stage, SolutionVector kind, double *out) {
  return derived_then_main(
      model, [&](StocData *sd) { return spex_get_node_vector(sd, scenario, stage, kind, out); });
}

}  // namespace

extern "C" ZK_API int ZKgetScenarioObjective(SolverModel *model, int scenario, double *objective) {
  return zk_boundary([&]() -> int {
    // This test comes before the model is looked at, so a null objective gives ZKERR_NULL_POINTER
    // whatever state the model is in.
    if (!objective) return ZKERR_NULL_POINTER;
    return derived_first(model, [&](StocData *sd) {
      return spex_get_scenario_primal(sd, scenario, nullptr, objective);
    });
  });
}

// Both output pointers go on as given, without the null test that ZKgetScenarioObjective makes.
// That export passes a null x to the same query when it wants the objective alone.
extern "C" ZK_API int ZKgetScenarioPrimalSolution(SolverModel *model, int scenario, double *x,
                                                  double *objective) {
  return zk_boundary([&]() -> int {
    return derived_first(
        model, [&](StocData *sd) { return spex_get_scenario_primal(sd, scenario, x, objective); });
  });
}

extern "C" ZK_API int ZKgetScenarioDualSolution(SolverModel *model, int scenario, double *y) {
  return zk_boundary(
      [&]() -> int { return scenario_vector(model, scenario, SolutionVector::kDuals, y); });
}

extern "C" ZK_API int ZKgetScenarioSlacks(SolverModel *model, int scenario, double *slacks) {
  return zk_boundary(
      [&]() -> int { return scenario_vector(model, scenario, SolutionVector::kSlacks, slacks); });
}

extern "C" ZK_API int ZKgetScenarioReducedCost(SolverModel *model, int scenario, double *d) {
  return zk_boundary(
      [&]() -> int { return scenario_vector(model, scenario, SolutionVector::kReducedCosts, d); });
}

// Takes the same route as the node duals: with a derived record both records are queried, unlike
// ZKgetScenarioPrimalSolution, which asks one.
extern "C" ZK_API int ZKgetNodePrimalSolution(SolverModel *model, int scenario, int stage,
                                              double *x) {
  return zk_boundary(
      [&]() -> int { return node_vector(model, scenario, stage, SolutionVector::kPrimal, x); });
}

extern "C" ZK_API int ZKgetNodeDualSolution(SolverModel *model, int scenario, int stage,
                                            double *y) {
  return zk_boundary(
      [&]() -> int { return node_vector(model, scenario, stage, SolutionVector::kDuals, y); });
}

extern "C" ZK_API int ZKgetNodeSlacks(SolverModel *model, int scenario, int stage, double *slacks) {
  return zk_boundary([&]() -> int {
    return node_vector(model, scenario, stage, SolutionVector::kSlacks, slacks);
  });
}

extern "C" ZK_API int ZKgetNodeReducedCost(SolverModel *model, int scenario, int stage, double *d) {
  return zk_boundary([&]() -> int {
    return node_vector(model, scenario, stage, SolutionVector::kReducedCosts, d);
  });
}

extern "C" ZK_API int ZKwriteScenarioSolutionFile(SolverModel *model, int scenario,
                                                  const char *file) {
  return zk_boundary([&]() -> int {
    // One record is queried here, so a call writes one report. Going through derived_then_main
    // would run the writer twice on the same file name.
    return derived_first(
        model, [&](StocData *sd) { return spexio_write_scenario_solution(sd, scenario, file); });
  });
}

extern "C" ZK_API int ZKwriteNodeSolutionFile(SolverModel *model, int scenario, int stage,
                                              const char *file) {
  return zk_boundary([&]() -> int {
    return derived_first(
        model, [&](StocData *sd) { return spexio_write_node_solution(sd, scenario, stage, file); });
  });
}
