// The samples of single events for a sampled event tree: each event draws the sample size of its
// stage from a sampler (a discrete event's and a block's made here from their tables, a
// parametric event's made when it was added), parametric events of one stochastic parameter
// share one sample, and the tree takes the points one after the other. Also the copy of an event
// into a structure with the same stage decomposition, and the reset of every sampler of a
// record whose sampling failed.
#include <memory>

#include "core/error_path.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "sampling/distr_codes.h"
#include "sampling/random_generator.h"
#include "sampling/sampler.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

int param_of(const StocData *sd, int id) {
  return sd->int_params[id - kStocFirstParamId];
}

Sampler **sampler_slot(StocEvent *event) {
  if (event->discrete) return &event->discrete->sampler;
  if (event->block) return &event->block->sampler;
  return &event->param->sampler;
}

RandomGenerator *generator_of(StocData *sd, const StocEvent &event) {
  return event.own_generator ? static_cast<RandomGenerator *>(event.own_generator) : sd->rg;
}

// Draws n points into the sampler with the record's variance control.
int draw(StocData *sd, const StocEvent &event, Sampler *sampler, int n) {
  sampler->rg = generator_of(sd, event);
  return sampler_generate(sampler, param_of(sd, ZK_IPARAM_STOC_VARCONTROL_METHOD), n);
}

// A discrete or block event's sampler over its realization indices 0 .. count-1.
int sample_table(StocData *sd, StocEvent *event, int n) {
  Sampler **slot = sampler_slot(event);
  if (*slot) return ZKERR_STOC_SAMPLE_ALREADY_GENERATED;
  SolverEnv *env = sd->owner_model ? sd->owner_model->env : nullptr;
  *slot = sampler_create(env, event->kind);
  if (!*slot) return ZKERR_OUT_OF_MEMORY;
  sd->event_tree.release_sampler = sampler_delete;
  const bool discrete = event->discrete != nullptr;
  const int count = discrete ? event->discrete->n : event->block->n;
  const double *probs = discrete ? event->discrete->probs.data() : event->block->probs.data();
  const double *values = discrete ? event->discrete->values.data() : nullptr;
  ZK_CALL(sampler_load_table(*slot, count, probs, values));
  return draw(sd, *event, *slot, n);
}

// A parametric event's sampler as the add makes it, for an event that lost it.
int make_parametric_sampler(StocData *sd, StocEvent *event) {
  StocParamData &p = *event->param;
  SolverEnv *env = sd->owner_model ? sd->owner_model->env : nullptr;
  p.sampler = sampler_create(env, event->kind);
  if (!p.sampler) return ZKERR_OUT_OF_MEMORY;
  sd->event_tree.release_sampler = sampler_delete;
  for (int i = 0; i < p.param_count; ++i) ZK_CALL(sampler_set_param(p.sampler, i, p.params[i]));
  return 0;
}

// Every other parametric event of the same stochastic parameter takes this event's points.
int share_sample(StocData *sd, const StocEvent &event) {
  const int index = spex_event_stoc_par(&sd->structure, event);
  // Parameter 0 is a parameter like any other: its events share their sample too.
  if (index < 0) return 0;
  const Sampler *from = event.param->sampler;
  for (StocEvent &other : sd->event_tree.events) {
    if (&other == &event || !other.param || spex_event_stoc_par(&sd->structure, other) != index)
      continue;
    if (!other.param->sampler) ZK_CALL(make_parametric_sampler(sd, &other));
    Sampler *to = other.param->sampler;
    if (to == from) continue;
    if (to->num_points > 0 && to->num_points != from->num_points) return ZKERR_INTERNAL_ERROR;
    to->points = from->points;
    to->num_points = from->num_points;
    to->variance_control = from->variance_control;
    to->stat_flags = 0;
    other.param->shared_sample = true;
  }
  return 0;
}

int sample_parametric(StocData *sd, StocEvent *event, int n) {
  if (!event->param->sampler) ZK_CALL(make_parametric_sampler(sd, event));
  Sampler *sampler = event->param->sampler;
  if (sampler->num_points > 0)
    return event->param->shared_sample ? 0 : ZKERR_STOC_SAMPLE_ALREADY_GENERATED;
  ZK_CALL(draw(sd, *event, sampler, n));
  return share_sample(sd, *event);
}

std::unique_ptr<StocDiscreteData> copy_of(const StocDiscreteData &d) {
  auto copy = std::make_unique<StocDiscreteData>();
  copy->where = d.where;
  copy->values = d.values;
  copy->probs = d.probs;
  copy->n = d.n;
  return copy;
}

std::unique_ptr<StocBlockData> copy_of(const StocBlockData &b) {
  auto copy = std::make_unique<StocBlockData>();
  copy->n = b.n;
  copy->realizations = b.realizations;
  copy->probs = b.probs;
  return copy;
}

}  // namespace

int spex_event_stoc_par(const StocStructure *s, const StocEvent &event) {
  if (!event.param) return -1;
  if (event.param->where.kind == kStocPosParameter) return event.param->where.position;
  return spex_has_parameter_places(s) ? event.param->stoc_par : -1;
}

int spex_sample_event(StocData *sd, StocEvent *ev) {
  if (!sd || !ev) return ZKERR_NULL_POINTER;
  const std::vector<int> &sizes = sd->structure.sample_sizes;
  if (ev->stage < 0 || ev->stage >= static_cast<int>(sizes.size())) return ZKERR_INTERNAL_ERROR;
  const int n = sizes[ev->stage];
  if (ev->discrete || ev->block) return sample_table(sd, ev, n);
  return sample_parametric(sd, ev, n);
}

int spex_next_sample_point(StocData *sd, const StocEvent *ev, void *out) {
  if (!sd || !ev || !out) return ZKERR_NULL_POINTER;
  Sampler *sampler = ev->discrete ? ev->discrete->sampler
                     : ev->block  ? ev->block->sampler
                                  : ev->param->sampler;
  if (!sampler || sampler->num_points <= 0) return ZKERR_STOC_SAMPLE_NOT_GENERATED;
  if (sampler->next_point >= sd->structure.sample_sizes[ev->stage] ||
      sampler->next_point >= sampler->num_points)
    return ZKERR_STOC_SAMPLE_EXHAUSTED;
  const std::vector<double> &points =
      sampler->induced_points.empty() ? sampler->points : sampler->induced_points;
  const double x = points[static_cast<size_t>(sampler->next_point++)];
  if (ev->param)
    *static_cast<double *>(out) = x;
  else
    *static_cast<int *>(out) = static_cast<int>(x);
  return 0;
}

int spex_copy_event(StocStructure *ss, EventTree *et, const StocEvent *ev) {
  if (!ss || !et || !ev) return ZKERR_NULL_POINTER;
  StocEvent copy;
  copy.kind = ev->kind;
  copy.modify_rule = ev->modify_rule;
  copy.stage = ev->stage;
  if (ev->discrete) copy.discrete = copy_of(*ev->discrete);
  if (ev->block) copy.block = copy_of(*ev->block);
  if (ev->param) {
    copy.param = std::make_unique<StocParamData>(*ev->param);
    copy.param->shared_sample = false;
    SolverEnv *env = ss->owner && ss->owner->owner_model ? ss->owner->owner_model->env : nullptr;
    copy.param->sampler = sampler_create(env, ev->kind);
    if (!copy.param->sampler) return ZKERR_OUT_OF_MEMORY;
    et->release_sampler = sampler_delete;
    int rc = 0;
    for (int i = 0; i < copy.param->param_count && rc == 0; ++i)
      rc = sampler_set_param(copy.param->sampler, i, copy.param->params[i]);
    if (rc != 0) {
      sampler_delete(&copy.param->sampler);
      return rc;
    }
    if (static_cast<int>(et->cont_per_stage.size()) < ss->stage_count)
      et->cont_per_stage.resize(static_cast<size_t>(ss->stage_count), 0);
    ++et->cont_count;
    ++et->cont_per_stage[ev->stage];
  }
  if (ev->discrete) ++et->indep_count;
  if (ev->block) ++et->block_event_count;
  et->events.push_back(std::move(copy));
  ++et->event_count;
  return 0;
}

bool spex_events_hold_samples(const EventTree &tree) {
  for (const StocEvent &event : tree.events) {
    const Sampler *sampler = event.discrete ? event.discrete->sampler
                             : event.block  ? event.block->sampler
                                            : event.param->sampler;
    if (sampler && sampler->num_points > 0) return true;
  }
  return false;
}

void spex_reset_event_samplers(EventTree *tree) {
  for (StocEvent &event : tree->events) {
    if (!event.param) {
      sampler_delete(sampler_slot(&event));
      continue;
    }
    event.param->shared_sample = false;
    if (Sampler *sampler = event.param->sampler) {
      sampler->points.clear();
      sampler->induced_points.clear();
      sampler->num_points = 0;
      sampler->next_point = 0;
      sampler->stat_flags = 0;
      sampler->rg = nullptr;
    }
  }
}
