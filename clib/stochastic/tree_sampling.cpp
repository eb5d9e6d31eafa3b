// Sampled event trees: a stochastic model with continuous parameters, or with more scenarios
// than can be solved exactly, gets a second record (the derived record) whose stage s holds one
// block event of size(s) equally likely realizations, each one joint draw of every event of the
// stage. The sizes come from the caller (ZKloadSampleSizes) or from the sampling settings; every
// event draws its stage's size from its sampler, optionally with an induced correlation.
//
// The derived record is built aside and hung on the model only when the whole tree is drawn: a
// failed sampling leaves the model as it was (no derived record, the samplers without points, the
// sizes before the call), so that it can be sampled once its settings are mended. A model that
// has its sampled tree refuses a second sampling before anything is made.
#include <algorithm>
#include <map>
#include <vector>

#include "core/error_path.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_record.h"
#include "model/stoc_stages.h"
#include "sampling/correlation.h"
#include "sampling/random_generator.h"
#include "sampling/sampler.h"
#include "stochastic/c_dump.h"
#include "stochastic/sp_solve.h"
#include "stochastic/spex.h"
#include "stochastic/stoc_export_records.h"
#include "zunka.h"

namespace {

// The kind of the record's own generator: the library's default generator.
constexpr int kDefaultGeneratorKind = -1;

int param_of(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

bool has_chance_sets(const StocData *sd) {
  return !sd->chance_sets.empty();
}

int parametric_events_of_stage(const StocData *sd, int stage) {
  const std::vector<int> &per_stage = sd->event_tree.cont_per_stage;
  return stage < static_cast<int>(per_stage.size()) ? per_stage[stage] : 0;
}

bool cont_only(const StocData *sd) {
  return param_of(sd, ZK_IPARAM_STOC_SAMP_CONT_ONLY) != 0;
}

int first_sampled_stage(const StocData *sd) {
  return has_chance_sets(sd) ? 0 : 1;
}

// Completes the sizes below 1 with ZK_IPARAM_STOC_NSAMPLE_STAGE and returns the largest size of
// a sampled stage (or that default, when larger) in *largest.
int complete_sample_sizes(StocData *sd, int *largest) {
  std::vector<int> &sizes = sd->structure.sample_sizes;
  const int T = sd->structure.stage_count;
  const int D = param_of(sd, ZK_IPARAM_STOC_NSAMPLE_STAGE);
  int missing_continuous = 0, given = 0;
  for (int t = 1; t < T; ++t) {
    if (sizes[t] < 1 && parametric_events_of_stage(sd, t) > 0) ++missing_continuous;
    if (sizes[t] >= 1) ++given;
  }
  if (missing_continuous > 0 || given < T - 1) {
    if (D < 1) return ZKERR_STOC_BAD_SAMPLE_SIZE;
    for (int t = 0; t < T; ++t) {
      if (missing_continuous == 0)
        sizes[t] = D;
      else if (sizes[t] < 1 && (!cont_only(sd) || parametric_events_of_stage(sd, t) > 0))
        sizes[t] = D;
    }
  }
  *largest = D;
  for (int t = first_sampled_stage(sd); t < T; ++t) *largest = std::max(*largest, sizes[t]);
  return 0;
}

// The refusals before anything is drawn or made.
int check_samplable(StocData *sd) {
  if (sd->sample_number == 1) return ZKERR_STOC_ALREADY_SAMPLED;
  const EventTree &tree = sd->event_tree;
  if (tree.scenario_count > 0) return ZKERR_STOC_SAMPLING_EXPLICIT;
  if (tree.event_count == 0) return ZKERR_STOC_EVENTS_NOT_LOADED;
  const StocStructure &s = sd->structure;
  if (s.row_stage.empty() != s.col_stage.empty()) return ZKERR_INTERNAL_ERROR;
  if (tree.cont_count == 0 && cont_only(sd)) return ZKERR_STOC_NO_CONTINUOUS_PARAMS;
  // Sampling runs once: the samplers keep the points the sampled tree used.
  if ((sd->owner_model && sd->owner_model->stoc_derived) || spex_events_hold_samples(tree))
    return ZKERR_STOC_SAMPLE_ALREADY_GENERATED;
  return 0;
}

// The record's generator, made on first use and seeded when it never was. *made tells whether it
// was made here.
int prepare_generator(StocData *sd, bool *made) {
  *made = false;
  if (!sd->rg) {
    sd->rg = rg_create(sd->owner_model ? sd->owner_model->env : nullptr, kDefaultGeneratorKind);
    sd->release_rg = rg_dispose;
    *made = sd->rg != nullptr;
  }
  if (!sd->rg) return ZKERR_RANDOM_GENERATOR_NOT_SET;
  if (sd->rg->last_seed == 0) rg_set_seed(sd->rg, param_of(sd, ZK_IPARAM_STOC_RG_SEED));
  return 0;
}

// The derived record of sd's model with sd's settings, stages and stage blocks, no events.
int new_derived_record(StocData *sd, StocData **out) {
  SolverModel *model = sd->owner_model;
  int rc = 0;
  StocData *derived = spex_new_stoc_data(model, &rc);
  if (!derived) return rc ? rc : ZKERR_OUT_OF_MEMORY;
  *out = derived;
  derived->sample_number = 1;
  derived->source = sd;
  derived->log_fn = sd->log_fn;
  derived->log_user = sd->log_user;
  derived->event_tree.initialize = spex_initialize_event_tree;
  spex_copy_stoc_settings(sd, derived);
  StocStructure &s = derived->structure;
  const int T = sd->structure.stage_count;
  ZK_CALL(spex_set_num_stages(&s, T));
  std::vector<int> rows(static_cast<size_t>(sd->structure.row_count));
  std::vector<int> cols(static_cast<size_t>(sd->structure.col_count));
  ZK_CALL(spex_get_row_stages(sd, rows.data()));
  ZK_CALL(spex_get_col_stages(sd, cols.data()));
  ZK_CALL(spex_load_row_stages(&s, static_cast<int>(rows.size()), rows.data()));
  ZK_CALL(spex_load_col_stages(&s, static_cast<int>(cols.size()), cols.data()));
  ZK_CALL(stoc_prepare_core(&s, model));
  return spex_alloc_tree_stage_arrays(&s, &derived->event_tree);
}

// Where each stochastic position stands in sd's position table.
std::map<StocPosition, int> position_slots(const StocStructure &s) {
  std::map<StocPosition, int> slots;
  for (size_t p = 0; p < s.pos_where.size(); ++p)
    slots.emplace(s.pos_where[p], static_cast<int>(p));
  return slots;
}

// The correlation slot of an independent event: its position's place in the position table,
// which is the stochastic parameter's index that the target correlation was given for.
int induce_target_correlation(StocData *sd) {
  const TripletMatrix *target = sd->target_correlation;
  EventTree &tree = sd->event_tree;
  if (!target || tree.block_event_count > 0) return 0;
  const std::map<StocPosition, int> slots = position_slots(sd->structure);
  std::vector<Sampler *> table(static_cast<size_t>(tree.event_count), nullptr);
  for (StocEvent &event : tree.events) {
    const StocPosition &where = event.discrete ? event.discrete->where : event.param->where;
    const auto slot = slots.find(where);
    if (slot == slots.end() || slot->second >= tree.event_count || table[slot->second])
      return ZKERR_INTERNAL_ERROR;
    table[slot->second] = event.discrete ? event.discrete->sampler : event.param->sampler;
  }
  return samp_induce_correlation(table.data(), target->dimension,
                                 param_of(sd, ZK_IPARAM_STOC_CORRELATION_TYPE), target->num_entries,
                                 target->rows, target->cols, target->values);
}

double place_sign(const StocStructure &s, const StocEvent &event) {
  const int k = spex_event_stoc_par(&s, event);
  if (k < 0 || event.param->where.kind == kStocPosParameter || !spex_has_parameter_places(&s) ||
      k >= static_cast<int>(s.stocpar_places.size()) || s.stocpar_places[k].empty())
    return 1.0;
  return s.stocpar_places[k].front().sign;
}

// The value a parametric sample x gives its position: signed as the parameter's place, and
// added to or multiplying the core value as the event's modify rule says.
double parametric_value(const StocStructure &s, const StocEvent &event, double core, double x) {
  const double signed_x = event.modify_rule == 2 ? x : place_sign(s, event) * x;
  if (event.modify_rule == 1) return core + signed_x;
  if (event.modify_rule == 2) return core * signed_x;
  return signed_x;
}

void append(StocEntryList *entries, const StocPosition &where, double value) {
  entries->blocks.push_back(where.block);
  entries->positions.push_back(where.position);
  entries->kinds.push_back(where.kind);
  entries->values.push_back(value);
}

void append_all(StocEntryList *entries, const StocEntryList &more) {
  for (int l = 0; l < more.count(); ++l)
    append(entries, {more.blocks[l], more.positions[l], more.kinds[l]}, more.values[l]);
}

// The entries of the event's next sample point.
int append_next_point(StocData *sd, const StocEvent &event,
                      const std::map<StocPosition, int> &slots, StocEntryList *entries) {
  if (event.param) {
    double x = 0;
    ZK_CALL(spex_next_sample_point(sd, &event, &x));
    const auto slot = slots.find(event.param->where);
    const double core =
        slot == slots.end() ? 0.0 : sd->structure.pos_core_value[static_cast<size_t>(slot->second)];
    append(entries, event.param->where, parametric_value(sd->structure, event, core, x));
    return 0;
  }
  int realization = 0;
  ZK_CALL(spex_next_sample_point(sd, &event, &realization));
  const int count = event.discrete ? event.discrete->n : event.block->n;
  if (realization < 0 || realization >= count) return ZKERR_INTERNAL_ERROR;
  if (event.discrete) {
    append(entries, event.discrete->where, event.discrete->values[realization]);
    return 0;
  }
  append_all(entries, event.block->realizations[static_cast<size_t>(realization)]);
  return 0;
}

// Stage k of the sampled tree: one block event of `size` equally likely joint draws.
int sample_stage(StocData *sd, StocData *derived, int k, int size) {
  auto block = std::make_unique<StocBlockData>();
  block->n = size;
  block->probs.assign(static_cast<size_t>(size), 1.0 / size);
  block->realizations.resize(static_cast<size_t>(size));
  const std::map<StocPosition, int> slots = position_slots(sd->structure);
  for (int l = 0; l < size; ++l)
    for (const StocEvent &event : sd->event_tree.events)
      if (event.stage == k) ZK_CALL(append_next_point(sd, event, slots, &block->realizations[l]));
  EventTree &tree = derived->event_tree;
  StocEvent &event = tree.events.emplace_back();
  event.kind = kStocEventBlock;
  event.stage = k;
  event.block = std::move(block);
  ++tree.event_count;
  ++tree.block_event_count;
  return 0;
}

int copy_stage(StocData *sd, StocData *derived, int k) {
  for (const StocEvent &event : sd->event_tree.events)
    if (event.stage == k)
      ZK_CALL(spex_copy_event(&derived->structure, &derived->event_tree, &event));
  return 0;
}

int build_stages(StocData *sd, StocData *derived) {
  const std::vector<int> &sizes = sd->structure.sample_sizes;
  for (int k = first_sampled_stage(sd); k < sd->structure.stage_count; ++k) {
    const int size = sizes[k];
    const int p = parametric_events_of_stage(sd, k);
    if (size >= 1 && (p >= 1 || !cont_only(sd))) {
      ZK_CALL(sample_stage(sd, derived, k, size));
    } else if (p == 0 && cont_only(sd)) {
      ZK_CALL(copy_stage(sd, derived, k));
    } else {
      return ZKERR_STOC_BAD_SAMPLE_SIZE;
    }
  }
  for (const ChanceSet &set : sd->chance_sets) ZK_CALL(spex_add_chance_set_rec(derived, &set));
  if (has_chance_sets(sd)) spex_log(sd, 2, "\nLoading chance-constraints to sampled problem.\n");
  return 0;
}

int draw_tree(StocData *sd, StocData **derived) {
  int largest = 0;
  ZK_CALL(complete_sample_sizes(sd, &largest));
  // The tree's set-up makes the outcomes absolute and the position table, which the samples
  // are placed by.
  if (!(sd->flags & kStocTreeInitialized)) ZK_CALL(spex_initialize_event_tree(sd));
  int parameters = 0;
  ZK_CALL(spex_get_info(sd, ZK_IINFO_NUM_SPARS, -1, &parameters));
  spex_log(sd, 2, "\nSampling an event tree.");
  spex_log(sd, 2, "\nMax sample size is %d.", largest);
  spex_log(sd, 2, "\nSampling seed is %d.", param_of(sd, ZK_IPARAM_STOC_RG_SEED));
  spex_log(sd, 2, "\nVariance control method is %d.\n",
           param_of(sd, ZK_IPARAM_STOC_VARCONTROL_METHOD));
  bool made_generator = false;
  int rc = prepare_generator(sd, &made_generator);
  if (rc == 0) rc = new_derived_record(sd, derived);
  if (rc == 0 && largest < 1) rc = ZKERR_INTERNAL_ERROR;
  for (size_t e = 0; rc == 0 && e < sd->event_tree.events.size(); ++e)
    rc = spex_sample_event(sd, &sd->event_tree.events[e]);
  if (rc == 0) rc = induce_target_correlation(sd);
  if (rc == 0) rc = build_stages(sd, *derived);
  if (rc != 0 && made_generator) rg_dispose(&sd->rg);
  return rc;
}

}  // namespace

int spex_sample_event_tree(StocData *sd) {
  if (!sd) return ZKERR_NULL_POINTER;
  ZK_CALL(check_samplable(sd));
  SolverModel *model = sd->owner_model;
  if (!model) return ZKERR_NULL_POINTER;
  const std::vector<int> sizes_before = sd->structure.sample_sizes;
  StocData *derived = nullptr;
  const int rc = draw_tree(sd, &derived);
  if (rc != 0) {
    spex_free_stoc_data(&derived);
    spex_reset_event_samplers(&sd->event_tree);
    sd->structure.sample_sizes = sizes_before;
    return rc;
  }
  spex_log(sd, 2, "\nLoading sampled event tree.\n");
  model->stoc_derived = derived;
  return 0;
}

int spex_load_sample_sizes(StocData *sd, const int *sizes) {
  if (!sd || !sizes) return ZKERR_NULL_POINTER;
  const int T = sd->structure.stage_count;
  if (T < 1) return ZKERR_STOC_STAGES_NOT_SET;
  std::vector<int> given(static_cast<size_t>(T));
  int negative = 0;
  for (int t = 1; t < T; ++t) {
    if (sizes[t] == 0) return ZKERR_PARAMETER_OUT_OF_RANGE;
    given[t] = sizes[t];
    if (sizes[t] < 0) ++negative;
  }
  given[0] = has_chance_sets(sd) ? sizes[0] : 1;
  if (negative == T - 1 && !has_chance_sets(sd)) {
    spex_log(sd, 1,
             "\n***Warning: no valid sample size is specified for any stage by the caller.\n");
    return ZKERR_STOC_BAD_SAMPLE_SIZE;
  }
  if (sd->sample_number == 1) return ZKERR_STOC_ALREADY_SAMPLED;
  const std::vector<int> before = sd->structure.sample_sizes;
  sd->structure.sample_sizes = given;
  const int rc = spex_sample_event_tree(sd);
  if (rc != 0) sd->structure.sample_sizes = before;
  // Sizes that drew a sampled tree are replayed by the C-source dump.
  if (rc == 0 && spexio_dump_wanted(sd, kDumpStocBit)) spexio_dump_correlation(sd, sizes);
  return rc;
}
