// The solution of a stochastic solve by scenario and by node, gathered from where the method
// left it: the chance-constrained deterministic equivalent (one solution for every scenario), the
// implicit equivalent (a scenario's vector is the path of its nodes, root first), the explicit
// equivalent (scenario s at s * n columns and s * m rows) or the wait-and-see store (primal
// values only). Vectors are in the stage order of the scenario models. A scenario's objective
// and, where the source holds none, its slacks are those of its scenario model at its primal
// values, so that an instruction-list core or an integer solution is measured as a scenario model
// would be.
#include <cstdio>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "model/info_items.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_names.h"
#include "model/stoc_record.h"
#include "model/stoc_sort.h"
#include "nlp/nlp_eval.h"
#include "stochastic/deteq.h"
#include "stochastic/scenario_solution.h"
#include "stochastic/smps_read.h"
#include "stochastic/sp_solve.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

constexpr int kNA = ZKERR_INFO_NOT_AVAILABLE;

SolverModel *deteq(const StocData *sd, int kind) {
  return sd->deteq_models[kind];
}

bool tree_ready(const StocData *sd) {
  return !sd->event_tree.first_node.empty();
}

int scenario_count(StocData *sd, int *count) {
  return spex_get_info(sd, 2220, -1, count);
}

int check_scenario(StocData *sd, int s) {
  int count = 0;
  ZK_CALL(scenario_count(sd, &count));
  return s < 0 || s >= count ? ZKERR_INDEX_OUT_OF_RANGE : 0;
}

// The primal values of a model's solution: the integer one when it has one, else the continuous
// one. 2009 without either.
int model_primal(SolverModel *m, std::vector<double> *x) {
  x->assign(static_cast<size_t>(m->num_cols), 0.0);
  if (m->mip_solution && query_mip_primal_solution(m, x->data()) == 0) return 0;
  return query_primal_solution(m, x->data());
}

// The rows (columns) vector `kind` of the continuous solution, zeros without one.
int model_vector(SolverModel *m, SolutionVector kind, std::vector<double> *v) {
  const bool rows = kind == SolutionVector::kDuals || kind == SolutionVector::kSlacks;
  v->assign(static_cast<size_t>(rows ? m->num_rows : m->num_cols), 0.0);
  if (m->mip_solution || !m->lp_solution) return 0;
  int rc = 0;
  if (kind == SolutionVector::kDuals) rc = query_dual_solution(m, v->data());
  if (kind == SolutionVector::kSlacks) rc = query_slacks(m, v->data());
  if (kind == SolutionVector::kReducedCosts) rc = query_reduced_costs(m, v->data());
  if (rc != 0) v->assign(v->size(), 0.0);
  return 0;
}

// The nodes of scenario s from the root to its leaf.
int root_first_path(StocData *sd, int s, std::vector<int> *path) {
  const EventTree &t = sd->event_tree;
  const int T = sd->structure.stage_count;
  int node = t.first_node[static_cast<size_t>(T - 1)] + s;
  path->assign(static_cast<size_t>(T), 0);
  for (int stage = T - 1; stage >= 0; --stage) {
    (*path)[static_cast<size_t>(stage)] = node;
    node = t.parent_node[static_cast<size_t>(node)];
  }
  return 0;
}

// The part of `source` (a vector of the implicit equivalent) that scenario s's nodes hold, root
// first: each node's columns (rows) of its stage from its first column (row).
int path_copy(StocData *sd, int s, const std::vector<double> &source, bool rows,
              std::vector<double> *out) {
  std::vector<int> path;
  ZK_CALL(root_first_path(sd, s, &path));
  out->clear();
  for (size_t stage = 0; stage < path.size(); ++stage) {
    int first = 0, width = 0;
    ZK_CALL(spex_get_info(sd, rows ? 2229 : 2228, path[stage], &first));
    ZK_CALL(spex_get_info(sd, rows ? 2243 : 2242, static_cast<int>(stage), &width));
    out->insert(out->end(), source.begin() + first, source.begin() + first + width);
  }
  return 0;
}

// The scenario's block of a vector of the explicit equivalent.
void scenario_block(const std::vector<double> &source, int s, int width, std::vector<double> *out) {
  const auto begin = source.begin() + static_cast<long>(s) * width;
  out->assign(begin, begin + width);
}

// The scenario model of s evaluated at x: its objective, and its slacks when `slacks` is given.
int evaluate_scenario(StocData *sd, int s, const std::vector<double> &x, double *objective,
                      std::vector<double> *slacks) {
  SolverModel *m = nullptr;
  int rc = spex_new_sub_model(sd, s, &m, nullptr);
  if (rc == 0) {
    int failures = 0;
    if (objective) *objective = nlpeval_objective(m, x.data(), &failures);
    if (slacks) {
      slacks->assign(static_cast<size_t>(m->num_rows), 0.0);
      nlpeval_row_slacks(m, x.data(), slacks->data(), &failures, 0, 0);
    }
  }
  if (m) model_delete(&m);
  return rc;
}

// A decomposition left its solution by node.
bool has_node_solution(const StocData *sd) {
  return !sd->node_primal.empty();
}

// The node solution's vector of `kind` (not the primal values).
const std::vector<double> &node_vector(const StocData *sd, SolutionVector kind) {
  if (kind == SolutionVector::kDuals) return sd->node_dual;
  if (kind == SolutionVector::kSlacks) return sd->node_slacks;
  return sd->node_reduced_costs;
}

int begin_query(StocData *sd) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  return tree_ready(sd) ? 0 : kNA;
}

// The primal values of scenario s and their source's kind (-1 the wait-and-see store).
int scenario_primal_values(StocData *sd, int s, std::vector<double> *x) {
  const int n = sd->structure.col_count;
  std::vector<double> all;
  if (has_node_solution(sd)) return path_copy(sd, s, sd->node_primal, false, x);
  if (SolverModel *d = deteq(sd, kDeteqImplicit)) {
    ZK_CALL(model_primal(d, &all));
    return path_copy(sd, s, all, false, x);
  }
  if (SolverModel *d = deteq(sd, kDeteqExplicit)) {
    ZK_CALL(model_primal(d, &all));
    scenario_block(all, s, n, x);
    return 0;
  }
  const std::vector<double> &store = sd->solve.scen_primal;
  if (store.size() >= static_cast<size_t>(s + 1) * static_cast<size_t>(n)) {
    scenario_block(store, s, n, x);
    return 0;
  }
  return kNA;
}

}  // namespace

int spex_get_scenario_primal(StocData *sd, int s, double *x, double *objective) {
  if (objective) *objective = 0;
  ZK_CALL(begin_query(sd));
  std::vector<double> values;
  if (SolverModel *chance = deteq(sd, kDeteqChance); chance && s < 0) {
    ZK_CALL(model_primal(chance, &values));
    const int item = chance->mip_solution ? ZK_DINFO_MIP_OBJ : ZK_DINFO_POBJ;
    if (objective) ZK_CALL(model_get_info(chance, item, objective));
    if (x) std::copy(values.begin(), values.begin() + sd->structure.col_count, x);
    return 0;
  }
  ZK_CALL(check_scenario(sd, s));
  ZK_CALL(scenario_primal_values(sd, s, &values));
  if (objective) ZK_CALL(evaluate_scenario(sd, s, values, objective, nullptr));
  if (x) std::copy(values.begin(), values.end(), x);
  return 0;
}

namespace {

// The slacks of the chance-constrained solution (the same primal values for every scenario) or
// of an integer one: the scenario model's rows at the scenario's primal values.
int evaluated_slacks(StocData *sd, int s, SolverModel *chance, std::vector<double> *values) {
  std::vector<double> x;
  if (chance) {
    ZK_CALL(model_primal(chance, &x));
    x.resize(static_cast<size_t>(sd->structure.col_count));
  } else {
    ZK_CALL(scenario_primal_values(sd, s, &x));
  }
  return evaluate_scenario(sd, s, x, nullptr, values);
}

}  // namespace

int spex_get_scenario_vector(StocData *sd, int s, SolutionVector kind, double *out) {
  if (!out) return ZKERR_NULL_POINTER;
  ZK_CALL(begin_query(sd));
  SolverModel *chance = deteq(sd, kDeteqChance);
  if (chance && s < 0) return kNA;
  ZK_CALL(check_scenario(sd, s));
  const bool rows = kind != SolutionVector::kReducedCosts;
  const bool slacks = kind == SolutionVector::kSlacks;
  SolverModel *implicit = deteq(sd, kDeteqImplicit);
  SolverModel *explicit_deteq = deteq(sd, kDeteqExplicit);
  SolverModel *source = implicit ? implicit : explicit_deteq;
  std::vector<double> all, values;
  if (has_node_solution(sd)) {
    ZK_CALL(path_copy(sd, s, node_vector(sd, kind), rows, &values));
  } else if (slacks && (chance || (source && source->mip_solution))) {
    ZK_CALL(evaluated_slacks(sd, s, source && !chance ? nullptr : chance, &values));
  } else if (implicit) {
    ZK_CALL(model_vector(implicit, kind, &all));
    ZK_CALL(path_copy(sd, s, all, rows, &values));
  } else if (explicit_deteq) {
    ZK_CALL(model_vector(explicit_deteq, kind, &all));
    scenario_block(all, s, rows ? sd->structure.row_count : sd->structure.col_count, &values);
  } else {
    return kNA;
  }
  std::copy(values.begin(), values.end(), out);
  return 0;
}

int spex_get_node_vector(StocData *sd, int s, int stage, SolutionVector kind, double *out) {
  if (!out) return ZKERR_NULL_POINTER;
  ZK_CALL(begin_query(sd));
  ZK_CALL(check_scenario(sd, s));
  if (!deteq(sd, kDeteqImplicit) && !has_node_solution(sd)) return kNA;
  if (stage < 0 || stage >= sd->structure.stage_count) return 0;
  const int n = sd->structure.col_count, m = sd->structure.row_count;
  const bool rows = kind == SolutionVector::kDuals || kind == SolutionVector::kSlacks;
  std::vector<double> values(static_cast<size_t>(rows ? m : n));
  if (kind == SolutionVector::kPrimal)
    ZK_CALL(spex_get_scenario_primal(sd, s, values.data(), nullptr));
  else
    ZK_CALL(spex_get_scenario_vector(sd, s, kind, values.data()));
  const std::vector<int> &starts =
      rows ? sd->structure.row_stage_start : sd->structure.col_stage_start;
  const int first = starts.empty() ? 0 : starts[static_cast<size_t>(stage)];
  const int last =
      starts.empty() ? static_cast<int>(values.size()) : starts[static_cast<size_t>(stage) + 1];
  std::copy(values.begin() + first, values.begin() + last, out);
  return 0;
}

namespace {

// The caller's index of ordered column (row) j.
int user_index(const StocStructure &s, int j, bool row) {
  if (!(s.flags & kStocReordered)) return j;
  const std::vector<int> &to_user = row ? s.row_to_user : s.col_to_user;
  return j < static_cast<int>(to_user.size()) ? to_user[static_cast<size_t>(j)] : j;
}

int stage_of(const StocStructure &s, int j, bool row) {
  const std::vector<int> &starts = row ? s.row_stage_start : s.col_stage_start;
  if (!starts.empty()) {
    for (int t = 0; t < s.stage_count; ++t)
      if (j < starts[static_cast<size_t>(t) + 1]) return t;
    return -1;
  }
  const std::vector<int> &stages = row ? s.row_stage : s.col_stage;
  return j < static_cast<int>(stages.size()) ? stages[static_cast<size_t>(j)] : -1;
}

int stage_name(SolverModel *owner, int stage, char *name) {
  const int rc = stoc_stage_name(owner, stage, name);
  if (rc == kNA) std::snprintf(name, ZK_STOC_NAME_SIZE, "TIME%04d", stage);
  return rc == kNA ? 0 : rc;
}

struct ReportFile {
  FILE *f = nullptr;
  bool owned = false;
  ~ReportFile() {
    if (owned) std::fclose(f);
  }
};

int open_report(const char *file, ReportFile *out) {
  if (!file) {
    out->f = stdout;
    return 0;
  }
  out->f = std::fopen(file, "w");
  out->owned = out->f != nullptr;
  return out->f ? 0 : ZKERR_CANNOT_OPEN_FILE;
}

std::string number(double x) {
  char buffer[32];
  spex_number_format(buffer, x);
  return buffer;
}

// The lines of one table: stage name, name, then the values, each formatted.
int write_table(FILE *f, StocData *sd, bool rows, const std::vector<double> &a,
                const std::vector<double> *b, int first, int count) {
  SolverModel *owner = sd->owner_model;
  const StocStructure &s = sd->structure;
  for (int k = 0; k < count; ++k) {
    const int j = first + k;
    char period[ZK_STOC_NAME_SIZE], name[ZK_STOC_NAME_SIZE];
    ZK_CALL(stage_name(owner, stage_of(s, j, rows), period));
    const int user = user_index(s, j, rows);
    ZK_CALL(rows ? spexio_row_name(owner, user, name) : spexio_column_name(owner, user, name));
    if (b)
      std::fprintf(f, "%12s %16s %16s %16s\n", period, name,
                   number(a[static_cast<size_t>(k)]).c_str(),
                   number((*b)[static_cast<size_t>(k)]).c_str());
    else
      std::fprintf(f, "%12s %16s %16s\n", period, name, number(a[static_cast<size_t>(k)]).c_str());
  }
  return 0;
}

// The scenario's probability for its report: -1 when its outcomes cannot be loaded.
double report_probability(StocData *sd, int s) {
  if (sd->structure.cur_scenario == s) return sd->structure.cur_probability;
  double probability = -1;
  if (spex_load_scenario_outcomes(sd, s, &probability) != 0) return -1;
  return probability;
}

struct ScenarioReport {
  double probability = -1, objective = 0;
  std::vector<double> x, d, y, slacks;
};

int gather_report(StocData *sd, int s, bool chance, ScenarioReport *r) {
  const StocStructure &st = sd->structure;
  r->x.assign(static_cast<size_t>(st.col_count), 0.0);
  r->d.assign(static_cast<size_t>(st.col_count), 0.0);
  r->y.assign(static_cast<size_t>(st.row_count), 0.0);
  r->slacks.assign(static_cast<size_t>(st.row_count), 0.0);
  ZK_CALL(spex_get_scenario_primal(sd, chance ? -1 : s, r->x.data(), &r->objective));
  if (!chance) {
    ZK_CALL(spex_get_scenario_vector(sd, s, SolutionVector::kDuals, r->y.data()));
    ZK_CALL(spex_get_scenario_vector(sd, s, SolutionVector::kReducedCosts, r->d.data()));
  }
  ZK_CALL(spex_get_scenario_vector(sd, s, SolutionVector::kSlacks, r->slacks.data()));
  r->probability = report_probability(sd, s);
  return 0;
}

int write_parameters(FILE *f, StocData *sd, int s) {
  int count = 0;
  if (spex_get_info(sd, ZK_IINFO_NUM_SPARS, -1, &count) != 0 || count <= 0) return 0;
  std::vector<double> outcomes(static_cast<size_t>(count));
  ZK_CALL(spex_get_stocpar_outcomes(sd, s, outcomes.data(), nullptr));
  std::fprintf(f, "\nStochastic Parameters\n");
  std::fprintf(f, "\n%12s %16s %16s\n\n", "Index", "StocParam", "Outcome");
  for (int i = 0; i < count; ++i) {
    char name[ZK_STOC_NAME_SIZE];
    ZK_CALL(stoc_par_name(sd->owner_model, i, name));
    std::fprintf(f, "%12d %16s %16s\n", i, name, number(outcomes[static_cast<size_t>(i)]).c_str());
  }
  return 0;
}

}  // namespace

int spexio_write_scenario_solution(StocData *sd, int s, const char *file) {
  if (!sd) return ZKERR_NULL_POINTER;
  const bool chance = !sd->chance_sets.empty();
  ZK_CALL(check_scenario(sd, s));
  ScenarioReport r;
  ZK_CALL(gather_report(sd, s, chance, &r));
  char scenario_name[ZK_STOC_NAME_SIZE];
  ZK_CALL(stoc_scenario_name(sd->owner_model, s, scenario_name));
  ReportFile out;
  ZK_CALL(open_report(file, &out));
  FILE *f = out.f;
  std::fprintf(f, "\n!/////////////////////////////////////////////////////////////////");
  std::fprintf(f, "\nScenario %d <%s>, Probability = %g\n", s, scenario_name, r.probability);
  std::fprintf(f, "\nObjective Value = %g\n", r.objective);
  ZK_CALL(write_parameters(f, sd, s));
  std::fflush(f);
  std::fprintf(f, "\nPrimal Solution\n");
  std::fprintf(f, "\n%12s %16s %16s %16s\n\n", "Period", "Variable", "Value/Activity",
               "Reduced Cost");
  ZK_CALL(write_table(f, sd, false, r.x, &r.d, 0, static_cast<int>(r.x.size())));
  std::fflush(f);
  std::fprintf(f, "\nDual Solution\n");
  std::fprintf(f, "\n%12s %16s %16s %16s\n\n", "Period", "Constraint", "Value/Activity", "Slacks");
  ZK_CALL(write_table(f, sd, true, r.y, &r.slacks, 0, static_cast<int>(r.y.size())));
  std::fflush(f);
  return 0;
}

int spexio_write_node_solution(StocData *sd, int s, int stage, const char *file) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  int cols = 0, rows = 0;
  ZK_CALL(spex_get_info(sd, 2242, stage, &cols));
  ZK_CALL(spex_get_info(sd, 2243, stage, &rows));
  std::vector<double> x(static_cast<size_t>(cols)), y(static_cast<size_t>(rows));
  ZK_CALL(spex_get_node_vector(sd, s, stage, SolutionVector::kPrimal, x.data()));
  ZK_CALL(spex_get_node_vector(sd, s, stage, SolutionVector::kDuals, y.data()));
  char scenario_name[ZK_STOC_NAME_SIZE], period[ZK_STOC_NAME_SIZE];
  ZK_CALL(stoc_scenario_name(sd->owner_model, s, scenario_name));
  ZK_CALL(stage_name(sd->owner_model, stage, period));
  ReportFile out;
  ZK_CALL(open_report(file, &out));
  FILE *f = out.f;
  const StocStructure &st = sd->structure;
  const int first_col =
      st.col_stage_start.empty() ? 0 : st.col_stage_start[static_cast<size_t>(stage)];
  const int first_row =
      st.row_stage_start.empty() ? 0 : st.row_stage_start[static_cast<size_t>(stage)];
  std::fprintf(f, "\nScenario %d <%s>, Stage %d <%s>\n", s, scenario_name, stage, period);
  std::fprintf(f, "\nPrimal Solution\n");
  std::fprintf(f, "\n%12s %16s %16s\n\n", "Period", "Variable", "Value/Activity");
  ZK_CALL(write_table(f, sd, false, x, nullptr, first_col, cols));
  std::fprintf(f, "\nDual Solution\n");
  std::fprintf(f, "\n%12s %16s %16s\n\n", "Period", "Constraint", "Value/Activity");
  return write_table(f, sd, true, y, nullptr, first_row, rows);
}
