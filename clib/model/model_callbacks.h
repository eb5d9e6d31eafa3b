// ModelCallbacks: the user routines a model calls back (progress, log, MIP and global solutions,
// evaluation routines), each with one opaque user-data pointer passed back unchanged, and the
// clocks of the progress dispatcher.
#ifndef MODEL_MODEL_CALLBACKS_H
#define MODEL_MODEL_CALLBACKS_H

#include <cstdint>

#include "zunka.h"

// Their shapes are fixed by the setters that install them.
typedef int (*ModelProgressFn)(SolverModel *model, int location, void *user_data);
typedef int (*ModelLogFn)(SolverModel *model, const char *text, void *user_data);
typedef int (*ModelGopSolutionFn)(SolverModel *model, void *user_data, double objective,
                                  const double *primal);
typedef void (*ModelRoutine)();  // evaluation routines of other setters, cast to their shape

struct ModelCallbacks {
  ModelProgressFn progress_cb;
  ModelProgressFn aux_progress_cb;  // installed by the infeasibility analysis while it runs
  void *progress_cb_data;           // user data of both progress routines
  ModelRoutine funcalc_cb;
  void *funcalc_cb_data;
  ModelRoutine gradcalc_cb;
  ModelRoutine gradcalc_fp_cb;
  void *gradcalc_cb_data;
  ModelRoutine user_funcalc_cb;
  void *user_funcalc_cb_data;
  ModelRoutine hessdc_cb;
  void *hessdc_cb_data;
  ModelRoutine usercalc_cb;
  void *usercalc_cb_data;
  ModelLogFn log_cb;  // what the library calls: the adaptor while a user routine is installed
  LogCallback user_log_cb;
  void *log_cb_data;
  ModelRoutine mip_cb;
  void *mip_cb_data;
  ModelGopSolutionFn gop_cb;
  void *gop_cb_data;
  PackedTimeStamp last_callback_stamp;  // process clock at creation, then per dispatched callback
  // Monotonic clock (milliseconds) at the same moments: the progress dispatcher reads the costly
  // process clock only once this cheap clock says that the callback interval may have passed.
  int64_t last_callback_mono_ms;
  // A working model that solves in place of its parent_model (the integer solve's own problem, a
  // presolved model) hands the user's routines it calls its parent's handle (routine_handle.h).
  int32_t hands_parent_handle;
  // 1 for such a model whose first columns are its parent's, in their order (the integer solve's
  // own problem, a copy of its parent): while a user's routine runs with the parent's handle for
  // it, the handle's solution records are its records (routine_handle.h).
  int32_t holds_parent_columns;
  // While a user's routine runs with this model's handle for a working model that handed it out:
  // that working model, which answers the routine's queries about the solve; null otherwise.
  SolverModel *answering_model;
};

#endif
