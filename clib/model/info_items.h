// Information items: single results of a model asked by number through ZKgetInfo (and the
// summaries ZKgetSolutionInfo and ZKgetCurrentMIPSolutionInfo), declared in zunka.h.
//
// ZKgetInfo hands a code to the readers of each source in turn: the continuous solution, the
// integer solution, the global solution, then the model's own data, statistics and analysis
// records. A reader answers with an error code, or kInfoNotMine for a code it does not serve;
// the codes nobody serves go to the stochastic information query. By the type of the item the
// result points at an int, a double or a text buffer.
#ifndef MODEL_INFO_ITEMS_H
#define MODEL_INFO_ITEMS_H

#include <cstdint>

struct SolverModel;

// The work of ZKgetInfo without the exported boundary and the handle check, for the library's own
// callers on a model they know to be valid.
int model_get_info(SolverModel *model, int code, void *result);
// The same for ZKgetSolutionInfo.
int model_get_solution_info(SolverModel *model, int *method, int *elapsed, int *sim_iters,
                            int *bar_iters, int *nlp_iters, int *primal_status, int *dual_status,
                            int *basic_status, double *pobj, double *dobj, double *pinfeas,
                            double *dinfeas);

// A reader's answer for a code that is not among its items.
constexpr int kInfoNotMine = -1;

// Items of the continuous solution and the running simplex.
int info_lp_item(SolverModel *model, int code, void *result);
// Items of the integer solution.
int info_mip_item(SolverModel *model, int code, void *result);
// Items of the global solution.
int info_gop_item(SolverModel *model, int code, void *result);

// Writers of a result by its type.
inline void info_put_int(void *result, int32_t value) {
  *static_cast<int32_t *>(result) = value;
}
inline void info_put_double(void *result, double value) {
  *static_cast<double *>(result) = value;
}
// A count kept as a double, truncated toward zero; counts beyond the int range give its limit.
int32_t info_count(double value);

// One record of the table of the information items' names.
struct InfoDescriptor {
  int id;
  char name[60];
};
// The named items (131 integer and 42 double items), ending with a record of id 0 and an empty
// name.
constexpr int kNumInfoNames = 173;
extern const InfoDescriptor kInfoNameTable[kNumInfoNames + 1];

// The work of ZKgetCurrentMIPSolutionInfo without the exported boundary, with the handle check.
int model_get_mip_solution_info(SolverModel *model, int *status, double *objective,
                                double *best_bound, double *sim_iters, double *bar_iters,
                                double *nlp_iters, int *lp_count, int *branch_count,
                                int *active_nodes, int *presolved_rows, int *presolved_cols,
                                int *presolved_nz, int *presolved_int, int *cuts_extra1,
                                int *obj_cuts, int *gub_cover_cuts, int *lift_cuts,
                                int *flow_cover_cuts, int *gomory_cuts, int *gcd_cuts,
                                int *coef_reduction_cuts, int *disagg_cuts,
                                int *plant_location_cuts, int *lattice_cuts, int *cuts_extra2);

#endif
