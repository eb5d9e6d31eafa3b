// The stochastic data of a model carried over to a copy whose rows and columns are in a new
// order: the stages, the settings and names, the explicit scenarios, the events in the order
// they are stored (which numbers the nodes of the tree, so scenario k of the copy is scenario k
// of the source) and the chance constraints, each position following its row and column.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_names.h"
#include "model/stoc_record.h"
#include "model/stoc_stages.h"
#include "sampling/distr_codes.h"
#include "stochastic/spex.h"
#include "stochastic/stoc_export_records.h"
#include "zunka.h"

namespace {

// new index of source row (column) i, and the source index of each new one.
struct Maps {
  // Both arrays belong to the caller and must outlive this struct. They run from new to source
  // index, row_new and col_new from source to new. With row_old = {2, 0, 1}, new row 0 is source
  // row 2, and row_new is {1, 2, 0}.
  const int *row_old = nullptr;
  const int *col_old = nullptr;
  std::vector<int> row_new, col_new;
  // A position's row and column: negative codes (objective, bounds, right-hand side) stay.
  int row(int r) const { return r >= 0 ? row_new[r] : r; }
  int col(int c) const { return c >= 0 ? col_new[c] : c; }
};

// Turns an order that lists the source index at each new place into one that gives the new place
// of each source index.
std::vector<int> inverse(const int *order, int count) {
  std::vector<int> inv(static_cast<size_t>(count), 0);
  spex_invert_order(order, inv.data(), count);
  return inv;
}

// The stages are fetched per new place, hence the row_old and col_old direction here, whereas
// stored positions go through row_new and col_new. Source stages {0, 1, 1} under row_old = {2, 0,
// 1} become {1, 0, 1}. A row or column keeps its stage, so stage numbers elsewhere can be copied
// unchanged.
int copy_stages(StocData *from, SolverModel *target, const Maps &maps) {
  const StocStructure &s = from->structure;
  std::vector<int> rows(static_cast<size_t>(s.row_count)), cols(static_cast<size_t>(s.col_count));
  ZK_CALL(spex_get_row_stages(from, rows.data()));
  ZK_CALL(spex_get_col_stages(from, cols.data()));
  std::vector<int> new_rows(rows.size()), new_cols(cols.size());
  for (size_t k = 0; k < rows.size(); ++k) new_rows[k] = rows[maps.row_old[k]];
  for (size_t k = 0; k < cols.size(); ++k) new_cols[k] = cols[maps.col_old[k]];
  return stoc_load_stage_data(target, s.stage_count, new_rows.data(), new_cols.data());
}

void copy_settings_and_names(StocData *from, StocData *to) {
  std::copy(std::begin(from->int_params), std::end(from->int_params), std::begin(to->int_params));
  std::copy(std::begin(from->dou_params), std::end(from->dou_params), std::begin(to->dou_params));
  to->node_name_format = from->node_name_format;
  to->scenario_name_format = from->scenario_name_format;
  spex_set_scenario_names(to, from->scenario_names);
}

// Parallel arrays with one element per changed coefficient. The source is not asked for stvs,
// which stays zero and is there to give the add calls an array of matching length.
struct Entries {
  std::vector<int> rows, cols, stvs;
  std::vector<double> values;
  explicit Entries(int count)
      : rows(static_cast<size_t>(count)),
        cols(static_cast<size_t>(count)),
        stvs(static_cast<size_t>(count), 0),
        values(static_cast<size_t>(count)) {}
  // Rewrites the indices in place, so it must run exactly once on a filled list: a second call
  // would treat new indices as source ones.
  void map(const Maps &maps) {
    for (size_t i = 0; i < rows.size(); ++i) {
      rows[i] = maps.row(rows[i]);
      cols[i] = maps.col(cols[i]);
    }
  }
};

// Each scenario is read twice, first for its entry count and then into arrays of that size.
// Scenarios are added under their old number k, which keeps the copied parent numbers valid.
int copy_scenarios(StocData *from, StocData *to, const Maps &maps) {
  StocStructure *s = &from->structure;
  EventTree *t = &from->event_tree;
  for (int k = 0; k < t->scenario_count; ++k) {
    int parent = 0, stage = 0, count = 0, rule = 0;
    double prob = 0;
    ZK_CALL(spex_get_scenario(s, t, k, &parent, &stage, &prob, &count, nullptr, nullptr, nullptr,
                              nullptr, &rule));
    Entries e(count);
    ZK_CALL(spex_get_scenario(s, t, k, nullptr, nullptr, nullptr, nullptr, e.rows.data(),
                              e.cols.data(), nullptr, e.values.data(), nullptr));
    e.map(maps);
    ZK_CALL(spex_add_scenario(&to->structure, &to->event_tree, k, parent, stage, prob, count,
                              e.rows.data(), e.cols.data(), e.stvs.data(), e.values.data(), rule));
  }
  return 0;
}

// `index` counts the discrete table events only. The first read gets the outcome count that sizes
// the arrays, the second the data. Outcomes keep their order, as the numbering of the tree's nodes
// depends on it.
int copy_discrete(StocData *from, StocData *to, int index, const Maps &maps) {
  StocStructure *s = &from->structure;
  EventTree *t = &from->event_tree;
  int n = 0, row = 0, col = 0, rule = 0;
  ZK_CALL(spex_get_discrete_indep(s, t, index, nullptr, nullptr, nullptr, nullptr, nullptr, &n,
                                  nullptr, nullptr, nullptr));
  std::vector<double> probs(static_cast<size_t>(n)), values(static_cast<size_t>(n));
  ZK_CALL(spex_get_discrete_indep(s, t, index, nullptr, nullptr, &row, &col, nullptr, nullptr,
                                  probs.data(), values.data(), &rule));
  return spex_add_discrete_indep(&to->structure, &to->event_tree, maps.row(row), maps.col(col), 0,
                                 n, probs.data(), values.data(), rule);
}

// The outcomes are read one at a time and joined into one list, because the add call takes all
// entries together with their offsets. The stage goes over unchanged, since a permutation moves
// rows and columns but not their stages.
int copy_block(StocData *from, StocData *to, int index, const Maps &maps) {
  StocStructure *s = &from->structure;
  EventTree *t = &from->event_tree;
  int stage = 0, n = 0, rule = 0;
  ZK_CALL(spex_get_discrete_blocks(s, t, index, nullptr, &stage, &n, nullptr, nullptr));
  std::vector<double> probs(static_cast<size_t>(n));
  ZK_CALL(spex_get_discrete_blocks(s, t, index, nullptr, nullptr, nullptr, probs.data(), &rule));
  // Ends up with n + 1 offsets, outcome r owning the entries from begin[r] up to begin[r + 1].
  // Outcomes with 2, 0 and 3 entries give 0, 2, 2, 5, so an empty outcome just repeats an offset.
  std::vector<int> begin{0};
  Entries all(0);
  for (int r = 0; r < n; ++r) {
    int count = 0;
    ZK_CALL(spex_get_block_outcomes(s, t, index, r, &count, nullptr, nullptr, nullptr, nullptr));
    Entries e(count);
    ZK_CALL(spex_get_block_outcomes(s, t, index, r, nullptr, e.rows.data(), e.cols.data(), nullptr,
                                    e.values.data()));
    // Mapped before joining, so entries already in `all` are not mapped again.
    e.map(maps);
    all.rows.insert(all.rows.end(), e.rows.begin(), e.rows.end());
    all.cols.insert(all.cols.end(), e.cols.begin(), e.cols.end());
    all.stvs.insert(all.stvs.end(), e.stvs.begin(), e.stvs.end());
    all.values.insert(all.values.end(), e.values.begin(), e.values.end());
    begin.push_back(static_cast<int>(all.values.size()));
  }
  return spex_add_discrete_blocks(&to->structure, &to->event_tree, stage, n, probs.data(),
                                  begin.data(), all.rows.data(), all.cols.data(), all.stvs.data(),
                                  all.values.data(), rule);
}

// The distribution's parameters do not depend on the order and go over as they are; `count` says
// how many of the three slots are in use. Just the row and column are mapped.
int copy_parametric(StocData *from, StocData *to, int index, const Maps &maps) {
  int kind = 0, row = 0, col = 0, count = 0, rule = 0;
  double params[3] = {};
  ZK_CALL(spex_get_param_dist_indep(&from->structure, &from->event_tree, index, &kind, nullptr,
                                    &row, &col, nullptr, &count, params, &rule));
  return spex_add_param_dist_indep(&to->structure, &to->event_tree, maps.row(row), maps.col(col), 0,
                                   kind, count, params, rule);
}

// Each event is read by its index among the events of its kind, and added in stored order.
int copy_events(StocData *from, StocData *to, const Maps &maps) {
  // One counter per kind turns the stored order into the index each reader expects. Events stored
  // as table, block, table are read as table 0, block 0, table 1. Any kind other than the two
  // discrete ones is read as parametric.
  int discrete = 0, blocks = 0, parametric = 0;
  for (const StocEvent &event : from->event_tree.events) {
    if (event.kind == kDistrDiscreteTable)
      ZK_CALL(copy_discrete(from, to, discrete++, maps));
    else if (event.kind == kDistrDiscreteBlock)
      ZK_CALL(copy_block(from, to, blocks++, maps));
    else
      ZK_CALL(copy_parametric(from, to, parametric++, maps));
  }
  return 0;
}

// The rows of a set are renumbered but stay in their listed order; sense and probability do not
// depend on the permutation.
int copy_chance_sets(StocData *from, StocData *to, const Maps &maps) {
  for (const ChanceSet &set : from->chance_sets) {
    std::vector<int> rows;
    for (int r : set.rows) rows.push_back(maps.row(r));
    ZK_CALL(spex_add_chance_set(to, set.sense, static_cast<int>(rows.size()), rows.data(),
                                set.probability));
  }
  return 0;
}

// Names are tied to parameters and not to rows or columns, so text and offsets need no mapping. A
// source without names counts as success and leaves the target's names alone.
int copy_parameter_names(SolverModel *source, SolverModel *target) {
  const StocData *from = source->stoc_data;
  if (!from->par_names) return 0;
  return spex_set_stoc_par_names(target, from->par_names, from->par_names_length,
                                 from->par_name_offsets, from->num_par_names);
}

}  // namespace

// row_order[i] and col_order[j] give the source index of new row i and new column j, and must be
// permutations of the source's row_count and col_count. The checks come first, so a source that
// cannot be copied is refused before the target is touched.
int spex_copy_permuted(SolverModel *source, SolverModel *target, const int *row_order,
                       const int *col_order) {
  StocData *from = source->stoc_data;
  // Both the row and the column stages are needed, since the target's stages are derived from
  // them.
  if (!from || from->structure.stage_count <= 0 || from->structure.row_stage.empty() ||
      from->structure.col_stage.empty())
    return ZKERR_INFO_NOT_AVAILABLE;
  // A permuted copy holds no instruction lists: the parameters of a core kept as code, or
  // mapped from code onto the matrix, would have nothing to point at.
  if ((from->structure.flags & kStocCoreIsInstructions) ||
      spex_has_parameter_places(&from->structure))
    return ZKERR_STOC_NO_CORE_PARAMS;
  Maps maps;
  maps.row_old = row_order;
  maps.col_old = col_order;
  maps.row_new = inverse(row_order, from->structure.row_count);
  maps.col_new = inverse(col_order, from->structure.col_count);
  StocData *to = nullptr;
  ZK_CALL(stoc_record_of(target, true, &to));
  // The settings first: the stage load reads the ordering one.
  copy_settings_and_names(from, to);
  // Scenarios, events and chance constraints refer to rows and columns by their new index, so the
  // target gets its stages in the new order before any of them is added.
  ZK_CALL(copy_stages(from, target, maps));
  ZK_CALL(copy_parameter_names(source, target));
  ZK_CALL(copy_scenarios(from, to, maps));
  ZK_CALL(copy_events(from, to, maps));
  return copy_chance_sets(from, to, maps);
}
