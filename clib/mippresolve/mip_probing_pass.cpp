// The probing stage's schedule of probing calls within one visit.
#include "mippresolve/mip_probing_pass.h"

#include "mippresolve/mip_probing.h"
#include "presolve/lp_presolve.h"

namespace {

// The level the third call stops rising at.
constexpr int kTopLevel = 3;

struct Visit {
  MipPresolveContext *ctx;
  MipProbeState *state;
  const MipPresolveTolerances *settings;
  PresolveCounters *counters;
  const MipProbingPassArgs &args;
  int stop = 0;
  int changes = 0;  // MipProbeOutcome::changes over the visit's calls, a matrix change first
};

// Two calls' MipProbeOutcome::changes as one: a matrix change outranks bounds and fixings.
int merged_changes(int a, int b) {
  if (a > 0 || b > 0) return 1;
  return a < 0 || b < 0 ? -1 : 0;
}

// One probing call; its stop code is the visit's.
int probe(Visit *v, int level, int restricted, int aggressiveness) {
  MipProbeRequest request;
  request.level = level;
  request.restricted = restricted;
  request.aggressiveness = aggressiveness;
  request.row_extension = v->args.row_extension;
  request.pass_flags = v->args.pass_flags;
  request.tightening_mode = v->args.mode;
  request.time_limit = v->args.time_limit;
  MipProbeOutcome out;
  const int r = mipprobe_probe_integers(v->ctx, v->state, v->settings, v->counters, request, &out);
  v->stop = out.stop;
  v->changes = merged_changes(v->changes, out.changes);
  return r;
}

// True when every live integer column left has a range of one unit, so a level that splits wider
// ranges elsewhere has nothing new to probe.
bool only_unit_ranges(const MipPresolveContext &ctx) {
  const BbIpData &ip = *ctx.ip;
  for (int q = 0; q < ip.int_col_count; ++q) {
    if (ctx.col_status[ip.int_col_list[q]] < 0) continue;
    if (static_cast<int64_t>(ip.int_upper[q]) - ip.int_lower[q] != 1) return false;
  }
  return true;
}

// The follow-up calls after a first call that found nothing; *level receives the last level used.
int follow_up(Visit *v, int *level) {
  const int effort = v->args.effort;
  int L = *level, r = 0;
  const bool all_binary = v->counters->bin_cols == v->counters->int_cols;
  if (all_binary) {
    if (!effort || L != 0) return 0;
    r = probe(v, ++L, 0, effort + 10);
  } else if (L == 0) {
    r = probe(v, ++L, 1, effort + 10);
  } else if (L >= 2 && v->args.mode != 1) {
    return 0;
  }
  *level = L;
  if (r != 0 || v->stop != 0 || only_unit_ranges(*v->ctx)) return r;
  if (L < kTopLevel) ++L;
  *level = L;
  return probe(v, L, 1, effort);
}

}  // namespace

int mipprobe_probing_pass(MipPresolveContext *ctx, MipProbeState *state,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          const MipProbingPassArgs &args, MipProbingSlots *slots) {
  if (!state->probing_enabled) return 0;
  Visit v{ctx, state, settings, counters, args};
  int level = slots->level;
  int r = probe(&v, level, 0, level == 0 ? 0 : args.effort);
  if (r == 0 && v.stop == 0) r = follow_up(&v, &level);
  slots->level = level + 1;
  slots->outcome = v.changes;
  if (r < 0 || r == kPassNoMemory) return r;
  if (v.stop != 0) return v.stop;
  return r == 0 && v.changes == 0 ? 0 : 1;
}
