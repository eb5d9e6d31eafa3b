// The search's services for its components (see mip_view_services.h).
#include "mip/mip_view_services.h"

#include "mip/add_cut.h"
#include "mip/bnb_context.h"
#include "mip/incumbent.h"
#include "mip/relax_solve.h"
#include "model/solver_model.h"

namespace {

// Unpacks the offer into the pool's positional arguments, so components depend on named fields and
// not on that order; the pool's result is returned unchanged.
int add_cut(MipBnbContext *ctx, const MipCutOffer &c) {
  return divbandb_add_cut(ctx, c.max_cuts, c.sense, c.drop_tol, c.rhs, c.nnz, c.cols, c.coefs,
                          c.cut_count, c.keep_small, c.row_residual, c.counted, c.tag);
}

int offer_point(MipBnbContext *ctx, const MipPointOffer &p, int *error) {
  // The error pointer sits in the middle of this argument list, between the time limit and the
  // location.
  return bandb_new_incumbent(ctx, p.x, p.objective, p.node, p.log_progress, p.fix_after, p.fix_arg,
                             p.time_limit, error, p.location, p.node_closed);
}

int solve_relaxation(MipBnbContext *ctx, const MipRelaxationRequest &r, int *status) {
  // Gives the solve somewhere to write; the value is dropped, so components see only the return
  // code and *status.
  int below_reference = 0;
  return bandb_solve_relaxation(ctx, status, r.deadline, r.lp_itr_limit, r.call_kind, r.work,
                                r.check_mode, &below_reference, r.check_bound, r.reference_bound,
                                r.use_cutoff);
}

MipServices make_services() {
  MipServices s;
  s.add_cut = add_cut;
  s.offer_point = offer_point;
  s.solve_relaxation = solve_relaxation;
  return s;
}

}  // namespace

const MipServices &mip_search_services() {
  // Built once, at the first call, and alive until the program ends, so views may keep its
  // address.
  static const MipServices services = make_services();
  return services;
}

// The view borrows its arrays: resizing the incumbent or replacing the model's bounds makes an
// earlier view stale.
MipView mip_view_at(MipBnbContext *ctx, MipCallPlace place, const double *x, double x_objective) {
  MipView v;
  v.cols = ctx->lpdata.col_count;
  v.x = x;
  v.x_objective = x_objective;
  v.lower = ctx->model->lower;
  v.upper = ctx->model->upper;
  // Checked first because data() of an empty vector need not be null.
  if (!ctx->incumbent.incumbent_x.empty()) v.incumbent = ctx->incumbent.incumbent_x.data();
  v.incumbent_objective = ctx->incumbent.incumbent_obj;
  v.depth = ctx->cuts.cut_node_depth;
  v.place = place;
  v.records = ctx;
  v.services = &mip_search_services();
  return v;
}
