// The caller's MIP callback while the search works on a model of its own (the run's copy of the
// caller's model, or the presolved one): every incumbent the search hands to its callback is first
// carried into the caller's columns (through the presolve, when there is one; the copy has the
// caller's columns), and the caller's routine gets the caller's model and its own user data; the
// queries it makes through the caller's model about the solve reach the model searched.
#ifndef MIP_CALLER_CALLBACK_H
#define MIP_CALLER_CALLBACK_H

#include <vector>

#include "zunka.h"

struct MipBnbContext;

struct CallerCallback {
  SolverModel *model = nullptr;  // the caller's model, whose routine is called
  MipCallback routine = nullptr;
  void *user_data = nullptr;
  void *presolve_data = nullptr;  // the MIP presolve's data that maps the points back; null: none
  // One value per column of the model the search's points are carried to: the caller's columns
  // first, then the binaries of a rewriting of sets in the run's problem.
  std::vector<double> x;
};

// The callback the search of its own model calls (data: a CallerCallback), with the model
// searched, which answers the queries the caller's routine makes about the solve. A point the
// presolve cannot carry back is not reported (0).
int bnbsolve_call_with_callers_point(SolverModel *, void *data, double objective,
                                     const double *x_reduced);

// Installs `callback` as the incumbent callback of the search of ctx, when the caller has a
// routine: the caller's model `caller`, its routine and user data, the presolve's data (null when
// the search's model has the caller's columns), and the number of columns of the points carried
// back (the model the presolve was made from, or the model searched).
void bnbsolve_install_caller_callback(MipBnbContext *ctx, SolverModel *caller, MipCallback routine,
                                      void *user_data, void *presolve_data, int columns,
                                      CallerCallback *callback);

// Lends `problem`, the run's copy of the caller's model (which has no MIP callback of its own), the
// caller's routine through `callback`, for the steps before the search that call the model's
// routine themselves: the routine gets the caller's model, its user data and the problem's point.
// Nothing when the caller has no routine. Paired with bnbsolve_take_back_caller_callback.
void bnbsolve_lend_caller_callback(SolverModel *problem, SolverModel *caller,
                                   CallerCallback *callback);
void bnbsolve_take_back_caller_callback(SolverModel *problem);

#endif
