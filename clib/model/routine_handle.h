// The handle a user's routine (progress, log, integer solution) gets when a working model calls
// it, and the model that answers the routine's queries through that handle.
//
// Some working models solve in their caller's place: the integer solve's own problem (a copy of
// the caller's model), a sub-search's problem made from it, the models a presolve reduces to,
// the explicit dual and the start-point search's copy. The user installed the routines on the
// caller's model, so that is the handle they get; but while the solve runs, the caller's records
// hold the counts and results of the last solve only. The caller's handle therefore passes its
// queries about the solve (the solution records, the running solvers' counts, the progress
// summary) on to the model that holds the run's records, while queries about the model itself
// (dimensions, statistics, names, parameters) stay the caller's. That model is, for the time of
// the routine, the working model right below the handle on the way from the model that calls it
// (a sub-search's routine reads the run's counts, not its own), or the one the solve names when
// it calls a routine of the caller's itself; a routine called while another runs with the same
// handle reads the model the outer one reads. Nothing else of the caller's model is written, and
// the scopes give the handle back as it was however they end.
#ifndef MODEL_ROUTINE_HANDLE_H
#define MODEL_ROUTINE_HANDLE_H

struct SolverModel;

// The model that answers the queries about the solve made through `model`: the one named for it
// while a user's routine runs with this handle, else `model` itself.
SolverModel *routine_answering_model(SolverModel *model);
// The model whose solution records (points, bases, statuses) answer the record queries made
// through `model`: the answering model when it holds `model`'s columns first (a copy of it, which
// the handle's buffers fit), else `model` itself. A model of other columns (a presolved one)
// answers the scalar items only.
const SolverModel *routine_record_model(const SolverModel *model);

// For as long as it lives, a user's routine called by a working model runs with handle(), and the
// queries it makes through the handle about the solve are answered by the model the scope names,
// unless an enclosing scope named one for the same handle. Scopes nest and give the handle's
// answering model back when they end. One thread per model, as the solves have it (the
// concurrent route calls the model's routine for one copy at a time).
class RoutineHandleScope {
 public:
  // The handle of `working`'s routines: the parent of a working model that hands out its parent's
  // handle, followed up as far as such models go, else `working`; answering: the last model on
  // that way below the handle.
  explicit RoutineHandleScope(SolverModel *working);
  // The handle named by the caller (a routine the caller lent to the search), answering:
  // `working`.
  RoutineHandleScope(SolverModel *handle, SolverModel *working);
  ~RoutineHandleScope();
  RoutineHandleScope(const RoutineHandleScope &) = delete;
  RoutineHandleScope &operator=(const RoutineHandleScope &) = delete;

  SolverModel *handle() const { return handle_; }

 private:
  SolverModel *handle_;
  SolverModel *saved_;
};

#endif
