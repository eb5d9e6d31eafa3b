// The quadratic route of the global optimizer's entry: a model whose nonlinear part is quadratic
// terms is handed to the quadratic sub-problem (gopquadsub), and when that finds the model
// convex or a second-order cone model, its sub-model is solved by the barrier method (as a MIP
// with the barrier at the top node when the model has integers, sets or semicontinuous
// variables), the columns the sub-problem eliminated are recovered in the solution, and the
// answer becomes the model's: its continuous or integer solution record sized to the model and
// its global solution record, the global optimum.
#ifndef GLOBAL_GOP_QUAD_ROUTE_H
#define GLOBAL_GOP_QUAD_ROUTE_H

struct MipModelEdits;
struct SolverModel;

// Problem classes the route leaves in the model's preset class word (information item 2006).
constexpr int kGopClassSocp = 12;
constexpr int kGopClassMisocp = 17;
constexpr int kGopClassQp = 20;
constexpr int kGopClassMiqp = 22;

// Whether the entry asks for the quadratic sub-problem: ZK_IPARAM_GOP_QUADMD or
// ZK_IPARAM_NLP_QUADCHK non-zero and bit 2 of ZK_IPARAM_GOP_PRELEVEL set.
bool gop_quad_route_wanted(const SolverModel *model);

struct GopQuadRouteOutcome {
  bool solved = false;  // the model's records hold the route's answer
  // Neither convex nor a cone model, with a sub-model built: the sub-model (its
  // ZK_IPARAM_GOP_QUADMD set to 0) for the branch and bound, owned by the caller from here on.
  SolverModel *search_model = nullptr;
};

// Runs the route on a model with quadratic terms when it is wanted; a model without quadratic
// terms or with the route not wanted is left to the caller (nothing solved, no sub-model). The
// integer solve uses `edits`. *status (may be NULL) receives the global solution's status when
// the route solved the model. The model keeps the sub-problem's elimination records, which
// belong to the sub-model handed out (none is handed out without records). Returns 0, the
// error of the sub-problem or of the recovery, 2001, or the solve's own code (a limit, an
// interrupt) with its answer taken over. With `announce_to` given, the solve of a convex or cone
// sub-model is announced to that model's log routine ("Solving a convex QP problem", "Solving a
// second order cone problem").
int gop_quad_route(SolverModel *model, const MipModelEdits &edits, int *status,
                   GopQuadRouteOutcome *outcome, SolverModel *announce_to = nullptr);

#endif  // GLOBAL_GOP_QUAD_ROUTE_H
