// The random data of a stochastic model: independent discrete and parametric parameters and
// discrete blocks, stored as positions of the stage decomposition, and their getters. An event
// is built aside and stored only when every step succeeded, so a refused add changes nothing.
#include <cmath>
#include <utility>

#include "core/error_path.h"
#include "model/solver_model.h"
#include "model/stoc_correlation.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "sampling/distr_codes.h"
#include "sampling/sampler.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// Largest number of distribution parameters an event may carry; spex_add_param_dist_indep checks
// it before copying them into the event.
constexpr int kMaxDistrParams = 3;

// The rules are those that the tree set-up applies: 0 replaces the core value, 1 adds to it and 2
// multiplies it.
bool known_rule(int rule) {
  return rule >= 0 && rule <= 2;
}

// The sum may miss 1 by less than 0.001, and the probabilities are stored as given, without
// scaling. Three times 0.3333 passes, three times 0.33 does not. An empty table sums to 0 and is
// refused, as is a sum that is not a number.
bool probabilities_sum_to_one(StocStructure *s, const char *what, int n, const double *probs) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += probs[i];
  if (sum < 1.001 && sum > 0.999) return true;
  spex_log(s->owner, 1, "\n%s probability (%g) is invalid...\n", what, sum);
  return false;
}

// An index outside the map comes back unchanged, which also lets the negative codes for right-hand
// side, objective and bounds pass through.
int to_internal(const std::vector<int> &from_user, int index) {
  return index >= 0 && index < static_cast<int>(from_user.size()) ? from_user[index] : index;
}

int to_user(const std::vector<int> &to_user_map, int index) {
  return index >= 0 && index < static_cast<int>(to_user_map.size()) ? to_user_map[index] : index;
}

// A (row, column) pair names one entry: a coefficient, a row's right-hand side (column -5), a
// column's objective or bounds (rows -4 .. -1) or a parameter reference (column -8).
bool names_an_entry(const StocStructure *s, int row, int col) {
  // At most one of the two indices may be a negative code, since the other has to say which row or
  // column the code applies to.
  if (row < 0 && col < 0) return false;
  if (row >= s->row_count || col >= s->col_count) return false;
  if (row < 0 && row < kStocPosObjective) return false;
  if (col < 0 && col != kStocPosRhs && col != kStocPosParameter) return false;
  return true;
}

// A coefficient belongs to the stage of its row, whatever the stage of its column. Only entries
// named by a row code, the objective and the bounds, take the stage of the column.
int stage_of_entry(const StocStructure *s, int row, int col) {
  if (row < 0) return spexio_stage_of_index(s, col, 0);
  return spexio_stage_of_index(s, row, kStageOfRow);
}

// Blocks are numbered row by row through the lower triangle of stages: 0 for (0,0), 1 for (1,0), 2
// for (1,1), 3 for (2,0). The diagonal block of stage 2 is therefore 2 * 3 / 2 + 2 = 5.
int diagonal_block(int stage) {
  return stage * (stage + 1) / 2 + stage;
}

// In an instruction-list core the entry is stochastic parameter `stoc_par`, of its own stage,
// which must be `stage` when one is given.
int locate_parameter(const StocStructure *s, int stoc_par, int stage, StocPosition *where,
                     int *located_stage) {
  if (!(s->flags & kStocDecomposed) || s->stocpar_list.empty()) return ZKERR_STOC_NO_CORE_PARAMS;
  const StocParRecord *r = spex_stocpar_record(s, stoc_par);
  if (!r) return ZKERR_STOC_BAD_PARAM_INDEX;
  if (stage >= 0 && r->stage != stage) return ZKERR_INDEX_OUT_OF_RANGE;
  *where = StocPosition{diagonal_block(r->stage), stoc_par, kStocPosParameter};
  *located_stage = r->stage;
  return 0;
}

// The stage (-1 when the caller has one to give) in which the entry is located.
int locate(const StocStructure *s, int row, int col, int stoc_par, int stage, StocPosition *where,
           int *located_stage) {
  // The row and column are ignored for an instruction-list core; only the parameter index counts
  // there.
  if (s->flags & kStocCoreIsInstructions)
    return locate_parameter(s, stoc_par, stage, where, located_stage);
  if (!names_an_entry(s, row, col)) return ZKERR_INDEX_OUT_OF_RANGE;
  // The limits were checked on the caller's indices; from here on they are internal ones, which
  // the stage lookup and the block search below both expect. With the parameter code as column,
  // the row is left untranslated.
  if (s->flags & kStocReordered) {
    if (row >= 0 && col != kStocPosParameter) row = to_internal(s->row_from_user, row);
    if (col >= 0) col = to_internal(s->col_from_user, col);
  }
  // A negative stage asks for the entry's own stage. The test that follows covers both a stage
  // given by the caller and a lookup that found none.
  if (stage < 0) stage = stage_of_entry(s, row, col);
  if (stage < 0 || stage >= s->stage_count) return ZKERR_PARAMETER_OUT_OF_RANGE;
  *located_stage = stage;
  return spexio_block_position(s, stage, row, col, &where->block, &where->position, &where->kind,
                               nullptr);
}

// The places of parameter stoc_par of a mapped core, which must be of `stage` when one is given.
int mapped_places(const StocStructure *s, int stoc_par, int stage,
                  const std::vector<StocPlace> **places, int *located_stage) {
  // The record's own index selects the list of places, not the number the caller passed. The
  // pointer handed back refers into the structure, so it is for immediate use and not to be kept.
  const StocParRecord *r = spex_stocpar_record(s, stoc_par);
  if (!r) return ZKERR_STOC_BAD_PARAM_INDEX;
  if (stage >= 0 && r->stage != stage) return ZKERR_INDEX_OUT_OF_RANGE;
  *places = &s->stocpar_places[static_cast<size_t>(r->index)];
  *located_stage = r->stage;
  return 0;
}

// The four arrays describe one entry at one index, so they must grow together.
void append_entry(const StocPosition &where, double value, StocEntryList *entries) {
  entries->blocks.push_back(where.block);
  entries->positions.push_back(where.position);
  entries->kinds.push_back(where.kind);
  entries->values.push_back(value);
}

// The row and column stages of a block index.
void block_stages(int block, int *row_stage, int *col_stage) {
  // Inverse of the triangular numbering. For block 4, v rises to 2 because 3 <= 4 and 6 > 4, which
  // gives row stage 2 and column stage 4 - 3 = 1.
  int v = 0;
  while ((v + 1) * (v + 2) / 2 <= block) ++v;
  *row_stage = v;
  *col_stage = block - v * (v + 1) / 2;
}

StocEvent *nth_event(EventTree *tree, int index, int count, bool (*is_kind)(const StocEvent &event),
                     int *rc) {
  *rc = 0;
  // An empty tree gets a code of its own, so a caller can tell "nothing loaded" from an index past
  // the end.
  if (tree->event_count == 0) {
    *rc = ZKERR_INFO_NOT_AVAILABLE;
    return nullptr;
  }
  if (index < 0 || index >= count) {
    *rc = ZKERR_INDEX_OUT_OF_RANGE;
    return nullptr;
  }
  // The index counts only events of the wanted kind, because the decrement is reached only when
  // is_kind holds. With a discrete, a block and a discrete event, discrete index 1 finds the
  // third. The set-up of the event tree sorts the events by stage, so an index can name another
  // event afterwards.
  for (StocEvent &event : tree->events)
    if (is_kind(event) && index-- == 0) return &event;
  *rc = ZKERR_INTERNAL_ERROR;
  return nullptr;
}

bool is_discrete(const StocEvent &event) {
  return event.discrete != nullptr;
}
bool is_param(const StocEvent &event) {
  return event.param != nullptr;
}
bool is_block(const StocEvent &event) {
  return event.block != nullptr;
}

// Lets the getters accept null for any result the caller does not want.
template <typename T>
void put(T *out, T value) {
  if (out) *out = value;
}

// The caller's array must have room for all the values; asking first for the count, with null
// arrays, gives the size.
void copy_out(double *out, const std::vector<double> &values) {
  if (out)
    for (size_t i = 0; i < values.size(); ++i) out[i] = values[i];
}

// What every independent event reports first: its kind, stage and modify rule, and its place
// in the caller's numbering, or for a parameter of an instruction-list core its index.
int put_indep_head(const StocStructure *s, const StocEvent &event, const StocPosition &where,
                   int *kind, int *stage, int *row, int *col, int *stoc_par, int *modify_rule) {
  // The position is translated before anything is written, so a failure leaves all the caller's
  // variables as they were.
  int user_row = 0, user_col = 0;
  ZK_CALL(spex_position_to_user(s, where, &user_row, &user_col));
  put(kind, event.kind);
  put(stage, event.stage);
  put(modify_rule, event.modify_rule);
  put(row, user_row);
  put(col, user_col);
  put(stoc_par, where.kind == kStocPosParameter ? where.position : 0);
  return 0;
}

// Stores a new event of the tree and counts it; the caller gives it its data.
StocEvent &store_event(EventTree *tree, int kind, int modify_rule, int stage) {
  // Called only after all checks of an add have passed, which is what keeps a refused add from
  // leaving a half-filled event. The counter for the kind of event is left to the caller and must
  // be raised with it, since the getters use it as their index limit.
  StocEvent &event = tree->events.emplace_back();
  event.kind = kind;
  event.modify_rule = modify_rule;
  event.stage = stage;
  ++tree->event_count;
  return event;
}

}  // namespace

// With a negative stage the entry's own stage is looked up and returned through located_stage.
int spex_map_to_position(const StocStructure *s, int stage, int row, int col, int stoc_par,
                         StocPosition *where, int *located_stage) {
  return locate(s, row, col, stoc_par, stage, where, located_stage);
}

// Works backwards through the steps of locate: the block number gives the row and column stages,
// their starts turn the place within the block into an internal index, and the reorder maps lead
// to the caller's index. A right-hand side at place 2 of a row stage that starts at row 7 is
// internal row 9.
int spex_position_to_user(const StocStructure *s, const StocPosition &where, int *row, int *col) {
  int v = 0, m = 0;
  block_stages(where.block, &v, &m);
  const int first_row = s->row_stage_start.empty() ? 0 : s->row_stage_start[v];
  const int first_col = s->col_stage_start.empty() ? 0 : s->col_stage_start[m];
  switch (where.kind) {
    case kStocPosCoefficient: {
      if (where.block >= static_cast<int>(s->blocks.size())) return ZKERR_INTERNAL_ERROR;
      const StageBlock &b = s->blocks[where.block];
      *row = b.nz_row[where.position] + first_row;
      *col = b.nz_col[where.position] + first_col;
      break;
    }
    case kStocPosRhs:
      *row = where.position + first_row;
      *col = kStocPosRhs;
      break;
    case kStocPosObjective:
      // Only the objective is checked for a negative block; after that it is reported like the
      // bounds, with the position kind itself serving as the row code.
      if (where.block < 0) return ZKERR_INTERNAL_ERROR;
      [[fallthrough]];
    case kStocPosUpper:
    case kStocPosLower:
    case kStocPosFixed:
      *row = where.kind;
      *col = where.position + first_col;
      break;
    case kStocPosParameter:
      *row = where.position;
      *col = kStocPosParameter;
      // Returns ahead of the reorder step below, because the row holds a parameter index here,
      // which the row map must not translate.
      return 0;
    default:
      return ZKERR_INTERNAL_ERROR;
  }
  if (s->flags & kStocReordered) {
    if (*row >= 0) *row = to_user(s->row_to_user, *row);
    if (*col >= 0) *col = to_user(s->col_to_user, *col);
  }
  return 0;
}

// A filled table of places marks a mapped core. The add functions choose their path by this test,
// and spex_event_stoc_par uses it to decide whether an event's stored parameter index counts.
bool spex_has_parameter_places(const StocStructure *s) {
  return !s->stocpar_places.empty();
}

// Without a table of places one entry is appended. With one, the parameter index alone decides and
// an entry is added for each place, so row and col are ignored. An error on a later place leaves
// the earlier entries in the list; the adds in this file discard the whole list then.
int spex_append_located_entry(const StocStructure *s, int stage, int row, int col, int stoc_par,
                              double value, int modify_rule, StocEntryList *entries,
                              int *located_stage) {
  StocPosition where;
  if (!spex_has_parameter_places(s)) {
    ZK_CALL(locate(s, row, col, stoc_par, stage, &where, located_stage));
    append_entry(where, value, entries);
    return 0;
  }
  const std::vector<StocPlace> *places = nullptr;
  ZK_CALL(mapped_places(s, stoc_par, stage, &places, located_stage));
  // With places of sign 1 and -1, a value of 3 gives 3 and -3 under rules 0 and 1, while a
  // multiplier of 1.5 under rule 2 gives 1.5 at both.
  for (const StocPlace &p : *places) {
    int located = *located_stage;
    ZK_CALL(locate(s, p.row, p.col, stoc_par, located, &where, &located));
    // A negated parameter gives a negated value or change; a multiplier stays as it is.
    append_entry(where, modify_rule == 2 ? value : p.sign * value, entries);
  }
  return 0;
}

namespace {

// A mapped parameter's outcomes go to all its places at once: a block event of its stage.
int add_mapped_indep(StocStructure *s, EventTree *tree, int stoc_par, int n, const double *probs,
                     const double *values, int modify_rule) {
  const std::vector<StocPlace> *places = nullptr;
  int stage = -1;
  ZK_CALL(mapped_places(s, stoc_par, -1, &places, &stage));
  auto data = std::make_unique<StocBlockData>();
  data->n = n;
  data->probs.assign(probs, probs + n);
  data->realizations.resize(static_cast<size_t>(n));
  // Each outcome becomes one realization that sets all places together, so three outcomes at two
  // places give three realizations of two entries. The row 0 and the parameter code passed here
  // are unused on this path.
  for (int r = 0; r < n; ++r)
    ZK_CALL(spex_append_located_entry(s, stage, 0, kStocPosParameter, stoc_par, values[r],
                                      modify_rule, &data->realizations[r], &stage));
  store_event(tree, kDistrDiscreteBlock, modify_rule, stage).block = std::move(data);
  // Counted as a block although it was added as an independent parameter, so
  // spex_get_discrete_blocks finds it and spex_get_discrete_indep does not.
  ++tree->block_event_count;
  return 0;
}

}  // namespace

int spex_add_discrete_indep(StocStructure *s, EventTree *tree, int row, int col, int stoc_par,
                            int n, const double *probs, const double *values, int modify_rule) {
  if (!s || !tree) return ZKERR_NULL_POINTER;
  if (!known_rule(modify_rule)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  // n = 0 passes this line and may come with null arrays, but its probability sum of 0 is then
  // refused with ZKERR_STOC_BAD_CDF, so no event without outcomes is stored.
  if (n < 0) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (n > 0 && (!probs || !values)) return ZKERR_NULL_POINTER;
  if (!probabilities_sum_to_one(s, "INDEP", n, probs)) return ZKERR_STOC_BAD_CDF;
  if (spex_has_parameter_places(s))
    return add_mapped_indep(s, tree, stoc_par, n, probs, values, modify_rule);
  auto data = std::make_unique<StocDiscreteData>();
  int stage = -1;
  ZK_CALL(locate(s, row, col, stoc_par, -1, &data->where, &stage));
  data->n = n;
  data->values.assign(values, values + n);
  data->probs.assign(probs, probs + n);
  store_event(tree, kDistrDiscreteTable, modify_rule, stage).discrete = std::move(data);
  ++tree->indep_count;
  return 0;
}

int spex_add_param_dist_indep(StocStructure *s, EventTree *tree, int row, int col, int stoc_par,
                              int distr_type, int param_count, const double *params,
                              int modify_rule) {
  if (!s || !tree) return ZKERR_NULL_POINTER;
  if (!known_rule(modify_rule)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (param_count > 0 && !params) return ZKERR_NULL_POINTER;
  ZK_CALL(distr_check_params(distr_type, params, param_count));
  // Must stand before the copy loop, which writes param_count values into the event's own array.
  if (param_count > kMaxDistrParams || param_count < 0) return ZKERR_ERROR_IN_INPUT;
  // A mapped parameter is sampled at its place, the sample taking the place's sign. Samples of
  // one parameter drawn for several places would be independent of each other, so a parameter
  // with several places is refused.
  if (spex_has_parameter_places(s)) {
    const std::vector<StocPlace> *places = nullptr;
    int stage = -1;
    ZK_CALL(mapped_places(s, stoc_par, -1, &places, &stage));
    if (places->size() != 1) return ZKERR_ERROR_IN_INPUT;
    row = places->front().row;
    col = places->front().col;
  }
  auto data = std::make_unique<StocParamData>();
  int stage = -1;
  ZK_CALL(locate(s, row, col, stoc_par, -1, &data->where, &stage));
  // A parameter reference is recognised later by its position and stores a fixed marker in place
  // of the caller's index. For other entries the index is kept, because on a mapped core it tells
  // the sampling which events belong to one parameter and share a sample.
  const bool reference = data->where.kind == kStocPosParameter ||
                         (row >= kStocPosUpper && row <= kStocPosFixed && col == kStocPosParameter);
  data->stoc_par = reference ? kStocParOfReference : stoc_par;
  data->param_count = param_count;
  for (int i = 0; i < param_count; ++i) data->params[i] = params[i];
  // Unlike a discrete or block event, whose sampler is made when its sample is drawn, a parametric
  // event has one from the start. Creating it needs the environment, so the structure must have an
  // owner with a model.
  data->sampler = sampler_create(s->owner->owner_model->env, distr_type);
  if (!data->sampler) return ZKERR_OUT_OF_MEMORY;
  int rc = 0;
  for (int i = 0; i < param_count && rc == 0; ++i)
    rc = sampler_set_param(data->sampler, i, params[i]);
  if (rc != 0) {
    // Deleted by hand on this path, since the event has not been stored and the tree knows nothing
    // of the sampler yet.
    sampler_delete(&data->sampler);
    return rc;
  }
  tree->release_sampler = sampler_delete;
  // The array has to cover all stages before the counter of this event's stage is raised below;
  // new entries start at 0 and existing counts are kept.
  if (static_cast<int>(tree->cont_per_stage.size()) < s->stage_count)
    tree->cont_per_stage.resize(static_cast<size_t>(s->stage_count), 0);
  store_event(tree, distr_type, modify_rule, stage).param = std::move(data);
  ++tree->cont_count;
  ++tree->cont_per_stage[stage];
  return 0;
}

int spex_add_discrete_blocks(StocStructure *s, EventTree *tree, int stage, int n,
                             const double *probs, const int *begin, const int *rows,
                             const int *cols, const int *stoc_pars, const double *values,
                             int modify_rule) {
  if (!s || !tree) return ZKERR_NULL_POINTER;
  if (!known_rule(modify_rule) || n < 1) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (stage < 0 || stage >= s->stage_count) return ZKERR_INDEX_OUT_OF_RANGE;
  if (!probs || !begin) return ZKERR_NULL_POINTER;
  if (!probabilities_sum_to_one(s, "BLOCK", n, probs)) return ZKERR_STOC_BAD_CDF;
  auto data = std::make_unique<StocBlockData>();
  data->n = n;
  data->probs.assign(probs, probs + n);
  data->realizations.resize(static_cast<size_t>(n));
  // begin holds n + 1 offsets, and realization r owns the entries from begin[r] up to begin[r +
  // 1]. With offsets 0, 2, 2, 5 the second realization is empty, which is allowed, while falling
  // offsets are refused. The entry arrays may be null as long as no realization has entries.
  for (int r = 0; r < n; ++r) {
    if (begin[r + 1] < begin[r]) return ZKERR_PARAMETER_OUT_OF_RANGE;
    if (begin[r + 1] > begin[r] && (!rows || !cols || !values)) return ZKERR_NULL_POINTER;
    StocEntryList &entries = data->realizations[r];
    for (int l = begin[r]; l < begin[r + 1]; ++l) {
      // The block's stage is passed for every entry instead of being looked up, and a parameter of
      // another stage is refused. Without stoc_pars the index -1 is passed, which serves only
      // cores whose entries are named by row and column.
      int located = stage;
      ZK_CALL(spex_append_located_entry(s, stage, rows[l], cols[l], stoc_pars ? stoc_pars[l] : -1,
                                        values[l], modify_rule, &entries, &located));
    }
  }
  store_event(tree, kDistrDiscreteBlock, modify_rule, stage).block = std::move(data);
  ++tree->block_event_count;
  return 0;
}

int spex_get_discrete_indep(StocStructure *s, EventTree *tree, int index, int *kind, int *stage,
                            int *row, int *col, int *stoc_par, int *n, double *probs,
                            double *values, int *modify_rule) {
  if (!s || !tree) return ZKERR_NULL_POINTER;
  int rc = 0;
  const StocEvent *event = nth_event(tree, index, tree->indep_count, is_discrete, &rc);
  if (!event) return rc;
  ZK_CALL(put_indep_head(s, *event, event->discrete->where, kind, stage, row, col, stoc_par,
                         modify_rule));
  // Values are reported as they are stored now. Once the event tree is set up, an outcome of 2
  // added to a core value of 10 reads as 12 with modify rule 0.
  put(n, event->discrete->n);
  copy_out(probs, event->discrete->probs);
  copy_out(values, event->discrete->values);
  return 0;
}

int spex_get_param_dist_indep(StocStructure *s, EventTree *tree, int index, int *kind, int *stage,
                              int *row, int *col, int *stoc_par, int *param_count, double *params,
                              int *modify_rule) {
  if (!s || !tree) return ZKERR_NULL_POINTER;
  int rc = 0;
  const StocEvent *event = nth_event(tree, index, tree->cont_count, is_param, &rc);
  if (!event) return rc;
  ZK_CALL(
      put_indep_head(s, *event, event->param->where, kind, stage, row, col, stoc_par, modify_rule));
  put(param_count, event->param->param_count);
  // The caller's array must hold param_count values. Unlike those of a discrete event, these
  // numbers and their modify rule are left alone by the set-up of the event tree.
  if (params)
    for (int i = 0; i < event->param->param_count; ++i) params[i] = event->param->params[i];
  return 0;
}

int spex_get_discrete_blocks(StocStructure *s, EventTree *tree, int index, int *kind, int *stage,
                             int *n, double *probs, int *modify_rule) {
  if (!s || !tree) return ZKERR_NULL_POINTER;
  int rc = 0;
  const StocEvent *event = nth_event(tree, index, tree->block_event_count, is_block, &rc);
  if (!event) return rc;
  put(kind, event->kind);
  put(stage, event->stage);
  put(modify_rule, event->modify_rule);
  put(n, event->block->n);
  copy_out(probs, event->block->probs);
  return 0;
}

int spex_get_block_outcomes(StocStructure *s, EventTree *tree, int index, int realization,
                            int *entry_count, int *rows, int *cols, int *stoc_pars,
                            double *values) {
  if (!s || !tree) return ZKERR_NULL_POINTER;
  int rc = 0;
  const StocEvent *event = nth_event(tree, index, tree->block_event_count, is_block, &rc);
  if (!event) return rc;
  // The entry count is that of this realization alone and can differ between realizations, so the
  // arrays have to be sized for each one. On a mapped core the entries are the places written to,
  // and one parameter can account for several.
  if (realization < 0 || realization >= event->block->n) return ZKERR_INDEX_OUT_OF_RANGE;
  const StocEntryList &entries = event->block->realizations[realization];
  put(entry_count, entries.count());
  return spex_entries_to_user(s, entries, rows, cols, stoc_pars, values);
}

int spex_entries_to_user(const StocStructure *s, const StocEntryList &entries, int *rows, int *cols,
                         int *stoc_pars, double *values) {
  for (int l = 0; l < entries.count(); ++l) {
    int row = 0, col = 0;
    StocPosition where{entries.blocks[l], entries.positions[l], entries.kinds[l]};
    ZK_CALL(spex_position_to_user(s, where, &row, &col));
    // The offset is added only to a pointer that was given, because arithmetic on a null pointer
    // is undefined.
    put(rows ? rows + l : nullptr, row);
    put(cols ? cols + l : nullptr, col);
    // For a parameter the index appears twice, as the row and as stoc_par; any other entry reports
    // the marker kStocParOfReference.
    const bool reference = where.kind == kStocPosParameter;
    put(stoc_pars ? stoc_pars + l : nullptr, reference ? where.position : kStocParOfReference);
    put(values ? values + l : nullptr, entries.values[l]);
  }
  return 0;
}

int spexio_add_block_record(StocData *sd, const PendingBlock *block) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  if (!block) return ZKERR_NULL_POINTER;
  // The number of probabilities sets the number of realizations, and the other lists must agree
  // with it. An empty block passes here and is refused by spex_add_discrete_blocks, which wants at
  // least one.
  const int n = static_cast<int>(block->probs.size());
  if (static_cast<int>(block->rows.size()) != n || static_cast<int>(block->cols.size()) != n ||
      static_cast<int>(block->values.size()) != n)
    return ZKERR_INTERNAL_ERROR;
  // Joins the lists of all realizations into one array each, with offsets: realizations of two and
  // one entries give begin 0, 2, 3.
  std::vector<int> begin{0}, rows, cols;
  std::vector<double> values;
  for (int r = 0; r < n; ++r) {
    if (block->cols[r].size() != block->rows[r].size() ||
        block->values[r].size() != block->rows[r].size())
      return ZKERR_INTERNAL_ERROR;
    rows.insert(rows.end(), block->rows[r].begin(), block->rows[r].end());
    cols.insert(cols.end(), block->cols[r].begin(), block->cols[r].end());
    values.insert(values.end(), block->values[r].begin(), block->values[r].end());
    begin.push_back(static_cast<int>(rows.size()));
  }
  // The rows are passed a second time as the parameter indices. An instruction-list core reads
  // only the index and an array core without mapped parameters reads row and column, so one record
  // serves both.
  return spex_add_discrete_blocks(&sd->structure, &sd->event_tree, block->stage, n,
                                  block->probs.data(), begin.data(), rows.data(), cols.data(),
                                  rows.data(), values.data(), block->modify_rule);
}

namespace {

// Whether an event's entry is the caller's parameter: by its place, or, for a parameter
// reference, by its index.
int entry_matches(const StocStructure *s, const StocPosition &where, int stoc_par, int row, int col,
                  bool *match) {
  int user_row = 0, user_col = 0;
  ZK_CALL(spex_position_to_user(s, where, &user_row, &user_col));
  *match = where.kind == kStocPosParameter ? where.position == stoc_par
                                           : user_row == row && user_col == col;
  return 0;
}

int block_holds(const StocStructure *s, const StocBlockData &block, int stoc_par, int row, int col,
                bool *match) {
  *match = false;
  // The inner condition stops at the first match, and since match stays set, the remaining
  // realizations are passed over without further work.
  for (const StocEntryList &entries : block.realizations)
    for (int l = 0; l < entries.count() && !*match; ++l)
      ZK_CALL(entry_matches(s,
                            StocPosition{entries.blocks[l], entries.positions[l], entries.kinds[l]},
                            stoc_par, row, col, match));
  return 0;
}

}  // namespace

int spex_set_stoc_par_generator(StocData *sd, int stoc_par, int row, int col, void *generator) {
  if (!sd) return ZKERR_STOC_NOT_LOADED;
  EventTree &tree = sd->event_tree;
  // Explicit scenarios already fix their outcomes, so a tree that has them takes no generator.
  if (tree.scenario_count > 0) return ZKERR_STOC_SAMPLING_EXPLICIT;
  if (tree.events.empty()) return ZKERR_STOC_EVENTS_NOT_LOADED;
  const StocStructure *s = &sd->structure;
  for (StocEvent &event : tree.events) {
    bool match = false;
    if (event.block) {
      ZK_CALL(block_holds(s, *event.block, stoc_par, row, col, &match));
      // A block is drawn as a whole by one sampler, so one of its parameters cannot have a
      // generator of its own.
      if (match) return ZKERR_STOC_SAMPLING_JOINT;
      continue;
    }
    const StocPosition &where = event.discrete ? event.discrete->where : event.param->where;
    ZK_CALL(entry_matches(s, where, stoc_par, row, col, &match));
    if (!match) continue;
    // A generator in place is not silently replaced: passing null first clears it and sends the
    // event back to the record's shared generator. The choice takes effect when the sample is
    // drawn, so it must be made before spex_sample_event.
    if (generator && event.own_generator) return ZKERR_RANDOM_GENERATOR_ALREADY_SET;
    event.own_generator = generator;
    return 0;
  }
  return 0;
}

namespace {

// The first event holding the parameter, as spex_set_stoc_par_generator finds it; null when
// none does or a position cannot be mapped.
const StocEvent *event_holding(const StocData &sd, int stoc_par, int row, int col) {
  const StocStructure *s = &sd.structure;
  for (const StocEvent &event : sd.event_tree.events) {
    bool match = false;
    int rc = 0;
    if (event.block) {
      rc = block_holds(s, *event.block, stoc_par, row, col, &match);
    } else {
      const StocPosition &where = event.discrete ? event.discrete->where : event.param->where;
      rc = entry_matches(s, where, stoc_par, row, col, &match);
    }
    // An error here ends the search, even if a later event would have matched.
    if (rc != 0) return nullptr;
    if (match) return &event;
  }
  return nullptr;
}

// Null for a discrete or block event until its sample has been drawn, while a parametric event has
// its sampler from the moment it is added.
Sampler *sampler_of(const StocEvent &event) {
  if (event.block) return event.block->sampler;
  return event.discrete ? event.discrete->sampler : event.param->sampler;
}

}  // namespace

Sampler *spex_find_stoc_par_sampler(SolverModel *model, int stoc_par, int row, int col,
                                    int *error) {
  if (row == kStocParByIndex && col == kStocParByIndex)
    return spex_get_stoc_par_sample(model, stoc_par, error);
  // A model without stochastic data is handled like a parameter that no event holds: the result is
  // null and the code ZKERR_INFO_NOT_AVAILABLE.
  const StocEvent *event =
      model->stoc_data ? event_holding(*model->stoc_data, stoc_par, row, col) : nullptr;
  Sampler *sampler = event ? sampler_of(*event) : nullptr;
  if (error) *error = sampler ? 0 : ZKERR_INFO_NOT_AVAILABLE;
  // The event keeps ownership. A later spex_reset_event_samplers deletes the samplers of discrete
  // and block events, so the pointer must not be held across it. For a parameter in a block this
  // is the sampler of the whole block.
  return sampler;
}
