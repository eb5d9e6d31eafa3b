// The search's services for its components (see mip_view_services.h).
#include "mip/entry/mip_view_services.h"

#include "mip/context/bnb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/entry/mip_solve.h"
#include "mip/entry/submip_solve.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/root_bookkeeping.h"
#include "model/solver_model.h"

namespace {

// Turns the requests of the search's components into calls of the search's own functions. Each
// adapter unpacks a request or passes its arguments on, and hands the callee's return code
// straight back. One builder collects the adapters in a table, which every caller then shares.
int add_cut(MipBnbContext *ctx, const MipCutOffer &c) {
  return divbandb_add_cut(ctx, c.max_cuts, c.sense, c.drop_tol, c.rhs, c.nnz, c.cols, c.coefs,
                          c.cut_count, c.keep_small, c.row_residual, c.counted, c.tag);
}

int offer_point(MipBnbContext *ctx, const MipPointOffer &p, int *error) {
  return bandb_new_incumbent(ctx, p.x, p.objective, p.node, p.log_progress, p.fix_after, p.fix_arg,
                             p.time_limit, error, p.location, p.node_closed);
}

int solve_relaxation(MipBnbContext *ctx, const MipRelaxationRequest &r, int *status) {
  // Receives an output the solve insists on writing; it is dropped, so the caller learns only the
  // return code and `status`.
  int below_reference = 0;
  return bandb_solve_relaxation(ctx, status, r.deadline, r.lp_itr_limit, r.call_kind, r.work,
                                r.check_mode, &below_reference, r.check_bound, r.reference_bound,
                                r.use_cutoff);
}

int start_subsolve(MipBnbContext *ctx, SubMipSettings *s, SubMipCounters *c, SubMipReport *r) {
  return bnbsolve_solve_submip(ctx->model, s, c, r, ctx->msg_buf);
}

int settle_relaxation(MipBnbContext *ctx, int status, int *error) {
  return bandb_relaxation_outcome(ctx, status, 0, error);
}

// The context goes unused: the other model is solved on its own, with an empty set of edits.
int solve_model(MipBnbContext *, SolverModel *model, int *status) {
  return bnbsolve_solve_mip(model, status, MipModelEdits{});
}

MipServices make_services() {
  MipServices s;
  s.add_cut = add_cut;
  s.offer_point = offer_point;
  s.solve_relaxation = solve_relaxation;
  s.settle_relaxation = settle_relaxation;
  s.solve_model = solve_model;
  s.start_subsolve = start_subsolve;
  return s;
}

}  // namespace

// The table is built on the first call, once even if threads race to it, and the reference stays
// valid until the program ends.
const MipServices &mip_search_services() {
  static const MipServices services = make_services();
  return services;
}
