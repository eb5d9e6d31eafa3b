// The probing map of a linear instruction-list core onto its matrix: each stochastic parameter
// in turn pushes a marker value, then its negative, while the others push 0, and the elements
// of the core that change are its places. The map is taken only when it is exact: every place
// holds the parameter alone, with sign +1 or -1 (0 without it), lies in a row or column of the
// parameter's stage, belongs to no other parameter and, as a coefficient, does not vanish at the
// core value; the objective constant does not move; and the core at its parameters' values is
// the core at 0 with the places filled (no product of parameters hides from the probes).
// Otherwise the core stays in instruction form, which holds any use of a parameter.
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

constexpr double kMarker = 9.8765432154321;
constexpr double kChange = 1e-12;
// How far a probed coefficient may lie from +-marker and still be the parameter alone: the
// code multiplies it by 1 or negates it, so only rounding of a longer expression moves it.
constexpr double kMarkerTolerance = 1e-9;

using Element = std::pair<int, int>;  // (row, column) in the caller's numbering

// The linear data of the core with the values its references push now.
struct LinearImage {
  double constant = 0;
  std::vector<double> cost, rhs;
  std::map<Element, double> entries;
};

int take_image(const StocStructure &s, SolverEnv *env, LinearImage *image) {
  int created = 0;
  SolverModel *m = model_create(env, &created);
  if (!m || created != 0) return ZKERR_INTERNAL_ERROR;
  const int rc = spex_load_instruction_core(s, m);
  if (rc == 0) {
    image->constant = m->obj_const;
    image->cost.assign(m->obj_coef, m->obj_coef + m->num_cols);
    image->rhs.assign(m->rhs, m->rhs + m->num_rows);
    for (int j = 0; j < m->num_cols; ++j)
      for (int k = m->col_begin[j]; k < m->col_begin[j] + m->col_len[j]; ++k)
        if (m->a_values[k] != 0) image->entries[{m->a_rows[k], j}] = m->a_values[k];
  }
  model_copy_discard(&m);
  return rc;
}

double entry_of(const LinearImage &image, const Element &at) {
  auto found = image.entries.find(at);
  return found == image.entries.end() ? 0.0 : found->second;
}

// Every element of the images: right-hand sides as column -5, costs as row -4.
std::map<Element, double> elements_of(const LinearImage &image) {
  std::map<Element, double> all = image.entries;
  for (size_t i = 0; i < image.rhs.size(); ++i)
    all[{static_cast<int>(i), kStocPosRhs}] = image.rhs[i];
  for (size_t j = 0; j < image.cost.size(); ++j)
    all[{kStocPosObjective, static_cast<int>(j)}] = image.cost[j];
  return all;
}

double element_of(const LinearImage &image, const Element &at) {
  if (at.second == kStocPosRhs) return image.rhs[at.first];
  if (at.first == kStocPosObjective) return image.cost[at.second];
  return entry_of(image, at);
}

// An element's value with every parameter at 0 and with the probed one at +marker and -marker.
struct ElementProbe {
  double base, up, down;
  bool changes() const {
    return std::fabs(up - base) > kChange || std::fabs(down - base) > kChange;
  }
  bool holds_parameter_alone() const {
    return std::fabs(base) <= kChange && std::fabs(std::fabs(up) - kMarker) <= kMarkerTolerance &&
           std::fabs(up + down) <= kMarkerTolerance;
  }
};

// The row whose code holds the operand word p of a constraint reference; -1 for none.
int row_of_reference(const StocStructure &s, int p) {
  for (int i = 0; i < s.row_count; ++i)
    if (p >= s.row_code_start[i] && p < s.row_code_start[i] + s.row_code_length[i]) return i;
  return -1;
}

// The mapping of one parameter at a time against the base image (every parameter at 0).
struct Mapper {
  StocStructure *s;
  SolverEnv *env;
  const LinearImage &base;
  std::set<Element> claimed;
  bool exact = true;
  bool constant_moves = false;
  int total = 0;

  void log_skipped(const StocParRecord &r, const char *what, int stage) {
    spex_log(s->owner, 1, "\nFailure in mapping stochastic instruction (%d) as %s element.",
             r.index, what);
    spex_log(s->owner, 1, "\nExpecting stage %d, found stage %d. Skipping...", r.stage, stage);
  }
  // The element `at` of stage `stage` moves with parameter r.
  void place(const StocParRecord &r, const Element &at, const ElementProbe &e, int stage,
             const char *what) {
    if (stage != r.stage) {
      log_skipped(r, what, stage);
      exact = false;
      return;
    }
    const bool coefficient = at.first >= 0 && at.second >= 0;
    if (!e.holds_parameter_alone() || (coefficient && r.value == 0) || !claimed.insert(at).second)
      exact = false;
    s->stocpar_places[r.index].push_back(StocPlace{at.first, at.second, e.up < -kChange ? -1 : 1.});
    ++total;
  }
  int probe(const StocParRecord &r, double x, LinearImage *image) {
    ZK_CALL(spex_set_stocpar_value(s, r.index, x));
    const int rc = take_image(*s, env, image);
    ZK_CALL(spex_set_stocpar_value(s, r.index, 0.0));
    return rc;
  }
  int map_parameter(const StocParRecord &r) {
    for (int p : r.con_positions)
      if (row_of_reference(*s, p) < 0) return ZKERR_INSTRUCT_WRONG_COUNTS;
    LinearImage up, down;
    ZK_CALL(probe(r, kMarker, &up));
    ZK_CALL(probe(r, -kMarker, &down));
    if (std::fabs(up.constant - base.constant) > kChange ||
        std::fabs(down.constant - base.constant) > kChange) {
      constant_moves = true;
      exact = false;
    }
    std::set<Element> moved;
    const LinearImage *images[] = {&base, &up, &down};
    for (const LinearImage *image : images)
      for (const auto &[at, v] : elements_of(*image)) moved.insert(at);
    for (const Element &at : moved) {
      const ElementProbe e{element_of(base, at), element_of(up, at), element_of(down, at)};
      if (!e.changes()) continue;
      if (at.first == kStocPosObjective) {
        place(r, at, e, s->col_stage[at.second], "OBJ");
      } else if (at.second == kStocPosRhs) {
        const int stage = s->row_stage[at.first];
        if (stage != r.stage) {
          log_skipped(r, "a RHS", stage);
          return ZKERR_STOC_CORE_TIME_INCONSISTENT;
        }
        place(r, at, e, stage, "a RHS");
      } else {
        place(r, at, e, s->row_stage[at.first], "a matrix");
      }
    }
    return 0;
  }
};

// The core at its parameters' core values must be the base with the places filled.
int places_give_core(StocStructure *s, SolverEnv *env, const LinearImage &base, bool *same) {
  std::map<Element, double> expected = elements_of(base);
  for (const StocParRecord &r : s->stocpar_list) {
    ZK_CALL(spex_set_stocpar_value(s, r.index, r.value));
    for (const StocPlace &p : s->stocpar_places[r.index])
      expected[{p.row, p.col}] = p.sign * r.value;
  }
  LinearImage core;
  ZK_CALL(take_image(*s, env, &core));
  std::map<Element, double> found = elements_of(core);
  for (const auto &[at, v] : expected) found.emplace(at, 0.0);
  *same = std::fabs(core.constant - base.constant) <= kChange;
  for (const auto &[at, v] : found) {
    auto e = expected.find(at);
    if (std::fabs(v - (e == expected.end() ? 0.0 : e->second)) > kChange) *same = false;
  }
  return 0;
}

void log_places(StocStructure *s) {
  int element = 0;
  for (const StocParRecord &r : s->stocpar_list)
    for (const StocPlace &p : s->stocpar_places[r.index])
      spex_log(s->owner, 4, "\nMapped stoc param %d (stage %d) as matrix elem %d (row,col)=(%d,%d)",
               r.index, r.stage, element++, p.row, p.col);
  spex_log(s->owner, 1, "\n\n");
}

int map_all(StocStructure *s, SolverModel *core, bool *exact) {
  ZK_CALL(spex_add_value(s, -kMarker));
  for (const StocParRecord &r : s->stocpar_list) ZK_CALL(spex_set_stocpar_value(s, r.index, 0.0));
  LinearImage base;
  ZK_CALL(take_image(*s, core->env, &base));
  Mapper mapper{s, core->env, base, {}, true, false, 0};
  s->stocpar_places.assign(s->stocpar_list.size(), {});
  for (const StocParRecord &r : s->stocpar_list) ZK_CALL(mapper.map_parameter(r));
  spex_log(s->owner, 2, "\nMapped %d stochastic instructions into %d stochastic matrix elements.",
           static_cast<int>(s->stocpar_list.size()), mapper.total);
  if (mapper.constant_moves)
    spex_log(s->owner, 2, "\nDetected randomness in objective adjustment constant -- not allowed.");
  spex_log(s->owner, 2, "\n");
  bool same = false;
  ZK_CALL(places_give_core(s, core->env, base, &same));
  log_places(s);
  *exact = mapper.exact && same;
  return 0;
}

}  // namespace

int spex_map_stocpars_to_matrix(StocStructure *s, SolverModel *core, bool *exact) {
  *exact = false;
  const int rc = map_all(s, core, exact);
  // The parameters push their core values again, whatever the mapping found.
  for (const StocParRecord &r : s->stocpar_list) {
    const int back = spex_set_stocpar_value(s, r.index, r.value);
    if (rc == 0 && back != 0) return back;
  }
  if (rc != 0 || !*exact) s->stocpar_places.clear();
  return rc;
}
