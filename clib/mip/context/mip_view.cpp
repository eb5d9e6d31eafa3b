// The view of the search that a component is handed at its call place.
#include "mip/context/mip_view.h"

#include "mip/context/bnb_context.h"
#include "model/solver_model.h"

MipView mip_view_at(MipBnbContext *ctx, MipCallPlace place, const double *x, double x_objective) {
  MipView v;
  v.cols = ctx->lpdata.col_count;
  v.x = x;
  v.x_objective = x_objective;
  v.lower = ctx->model->lower;
  v.upper = ctx->model->upper;
  if (!ctx->incumbent.incumbent_x.empty()) v.incumbent = ctx->incumbent.incumbent_x.data();
  v.incumbent_objective = ctx->incumbent.incumbent_obj;
  v.depth = ctx->cuts.cut_node_depth;
  v.place = place;
  v.records = ctx;
  v.services = ctx->services;
  return v;
}
