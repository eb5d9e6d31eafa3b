// What a component of the search sees of it: the point it works on, the bounds that hold there,
// the incumbent, and the services through which it acts on the search: add a cut, offer a
// point, solve the relaxation (a service is added when a component needs one the search has;
// none stands in for a node's change records yet). The search fills the services
// (mip_view_services.h); a component reaches the search only through them, never through the
// search's own headers (the tree, the node changes, the relaxation solve, the incumbent update),
// so that a component can be written, read and tested without the search.
//
// `records` is the solve's record for the data a component reads: the model, the column and row
// records, the settings, the conflict graph, and the component's own state kept in the record.
// The tree, the node, the relaxation and the incumbent records are the search's and are read or
// written through the view's fields and services, not through `records`.
#ifndef MIP_MIP_VIEW_H
#define MIP_MIP_VIEW_H

#include "mip/context/mip_components.h"

struct MipBnbContext;

// A row offered to the cut pool (the arguments of divbandb_add_cut, add_cut.h, which holds their
// meaning): sense 'L', 'G' or 'E' as the pool codes it, and the round's cut count to raise.
struct MipCutOffer {
  int sense = 0;
  double rhs = 0;
  int nnz = 0;
  const int *cols = nullptr;
  const double *coefs = nullptr;
  const char *tag = "";
  int max_cuts = 0;
  double drop_tol = 0;
  int *cut_count = nullptr;
  int keep_small = 0;
  double *row_residual = nullptr;
  int counted = 0;
};

// A point offered as the incumbent (the arguments of bandb_new_incumbent, incumbent.h).
struct MipPointOffer {
  const double *x = nullptr;
  double objective = 0;
  int node = -1;
  int log_progress = 1;
  int fix_after = 0;
  int fix_arg = 0;
  double time_limit = -1;
  int location = 0;
  bool *node_closed = nullptr;
};

// One solve of the current relaxation (the arguments of bandb_solve_relaxation, relax_solve.h).
struct MipRelaxationRequest {
  double deadline = -1;
  int lp_itr_limit = -1;
  int call_kind = 0;
  int *work = nullptr;
  int check_mode = 0;
  int check_bound = 0;
  double reference_bound = 0;
  int use_cutoff = 0;
};

struct SolverModel;
struct SubMipCounters;
struct SubMipReport;
struct SubMipSettings;

// The search's side of the view: filled by the search (mip_view_services.h) and held by the
// context (MipBnbContext::services). Every service returns what the routine it stands for
// returns.
struct MipServices {
  // 1 stored, 2 nothing to store, -1 refused.
  int (*add_cut)(MipBnbContext *search, const MipCutOffer &cut) = nullptr;
  // The fixing result (fixings, -1 infeasible), else 0; *error 0 or the update's error.
  int (*offer_point)(MipBnbContext *search, const MipPointOffer &point, int *error) = nullptr;
  // 0; the outcome in *status.
  int (*solve_relaxation)(MipBnbContext *search, const MipRelaxationRequest &request,
                          int *status) = nullptr;
  // Takes the outcome `status` of a relaxation the component solved for the search's own model
  // as the search's (bandb_relaxation_outcome below the root): kOutcomeUsable, kOutcomeSettled
  // or kOutcomeRestored (search_outcome.h); *error 0 or the error that ended it.
  int (*settle_relaxation)(MipBnbContext *search, int status, int *error) = nullptr;
  // A whole MIP solve of another model (a block of the search's model that stands alone):
  // what bnbsolve_solve_mip returns; *status the solution status.
  int (*solve_model)(MipBnbContext *search, SolverModel *model, int *status) = nullptr;
  // A sub-MIP on the search's model (submip_request.h): what bnbsolve_solve_submip returns.
  int (*start_subsolve)(MipBnbContext *search, SubMipSettings *settings, SubMipCounters *counters,
                        SubMipReport *report) = nullptr;
};

struct MipView {
  int cols = 0;
  const double *x = nullptr;  // the point the component works on (the relaxation's, as a rule)
  double x_objective = 0;
  const double *lower = nullptr;  // the bounds that hold at the point
  const double *upper = nullptr;
  const double *incumbent = nullptr;  // null while the search has none
  double incumbent_objective = 0;     // the cutoff's objective, internal (minimising) sense
  int depth = 0;                      // 0 at the root
  MipCallPlace place = MipCallPlace::kBeforeRoot;

  MipBnbContext *records = nullptr;
  const MipServices *services = nullptr;

  int add_cut(const MipCutOffer &cut) const { return services->add_cut(records, cut); }
  int offer_point(const MipPointOffer &point, int *error) const {
    return services->offer_point(records, point, error);
  }
  int solve_relaxation(const MipRelaxationRequest &request, int *status) const {
    return services->solve_relaxation(records, request, status);
  }
};

// The view at `place` of point x (null: the relaxation point of the working model's solution,
// when there is one) with objective x_objective: the working model's bounds, the incumbent
// while there is one, the cut depth of the current node and the context's services.
MipView mip_view_at(MipBnbContext *ctx, MipCallPlace place, const double *x, double x_objective);

#endif
