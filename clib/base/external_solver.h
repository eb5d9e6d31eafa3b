// The library's side of the external LP solver an environment may hold (the routine table
// itself, ExternalSolverTable, is public in zunka.h): the installer and the calls through which
// the models' modifiers and basis loaders keep the solver's task in step with the model.
//
// The modifiers inform the task through change_inform_task (base/change_protocol.h): the slot of
// the change is called, or the task is deleted when the table leaves that slot empty.
#ifndef BASE_EXTERNAL_SOLVER_H
#define BASE_EXTERNAL_SOLVER_H

#include "zunka.h"

// The basis loaders' call: after a basis of `basis_rows` rows was accepted, the task (when the
// model holds one) receives it through the load-basis slot with the model's row count set to
// `basis_rows` for the call. Returns the slot's result, which becomes the loader's result; 0
// without a task; 0 with the task deleted when the slot is empty.
int external_load_basis(SolverModel *model, int basis_rows, const int *col_status,
                        const int *row_status);

#endif
