#include "global/gop_box_lower_bound.h"

#include <algorithm>

#include "global/gop_boxlist.h"
#include "global/gop_search_state.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"

namespace {

constexpr int kFirstCutRounds = 10;

}  // namespace

void gop_box_relax_take(GopSearchState *s) {
  GopBoxRelax &r = s->relax;
  r.lin_mip_optimal = 0;
  r.better_mip_point = 0;
  r.from_omodel = 0;
  r.improved_bound = 0;
  r.box_at_optimality = 0;
  r.sharp = 0;
  r.flg_impvd_lbnd = 0;
  r.flg_conv_sol = 0;
  r.tgc_iter = 1;
  r.tmx_tgc_iter = kFirstCutRounds;
  r.entry_floor = s->curr_box ? s->curr_box->floorval[0] : -1e30;
  r.cut_round_floor = r.entry_floor;
  r.relax_obj = r.entry_floor;
  gop_box_relax_start_points(s);
}

void gop_box_relax_start_points(GopSearchState *s) {
  GopBoxRelax &r = s->relax;
  r.tgc_pt.clear();
  const SolverModel *am = s->Amodel;
  const NlpVarTable *v = am && am->nlp_code ? &am->nlp_code->vars : nullptr;
  if (v && v->start) r.tgc_pt.assign(v->start, v->start + v->count);
  r.cut_pt = r.tgc_pt;
}
