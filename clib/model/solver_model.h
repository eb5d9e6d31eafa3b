// The SolverModel record behind every model handle, and its lifecycle: creation inside an
// environment, default setting, clearing and deletion.
//
// The record joins one sub-record per concern, each declared in its own header, so that a
// routine that needs only one concern can take that sub-record, and each concern's fields can
// change without touching the others. Field names are unique across the sub-records, so code
// reads them as plain members: model->num_rows, model->lp_params. Arrays are separate heap
// blocks owned by the model (released with free()) unless a comment says otherwise; counts and
// indices are 32-bit.
#ifndef MODEL_SOLVER_MODEL_H
#define MODEL_SOLVER_MODEL_H

#include <type_traits>

#include "model/model_callbacks.h"
#include "model/model_identity.h"
#include "model/model_information.h"
#include "model/model_linear.h"
#include "model/model_names.h"
#include "model/model_nonlinear.h"
#include "model/model_params.h"
#include "model/model_solutions.h"
#include "model/model_solver_work.h"
#include "model/model_structures.h"

struct SolverEnv;

// ModelIdentity stays the first base, so that the words that identify a handle lead the record.
struct SolverModel : ModelIdentity,
                     ModelLinearData,
                     ModelNames,
                     ModelStructures,
                     ModelNonlinearData,
                     ModelSolutions,
                     ModelInformation,
                     ModelCallbacks,
                     ModelSolverWork,
                     ModelParams {};

// The environment allocates the record zero-filled and model_init sets its defaults; clearing a
// model copies the record and zero-fills it whole: it must stay plain data.
static_assert(std::is_trivially_default_constructible_v<SolverModel>);
static_assert(std::is_trivially_copyable_v<SolverModel>);

// Node of an environment's model list, newest model first.
struct ModelListNode {
  SolverModel *model;
  ModelListNode *next;
};

// Sets a zero-filled record to the defaults of a new model (status 13, sense 1, empty name
// tables, a new empty cut pool, time stamps of now). Leaves env, the parameter copies and the
// result records alone.
void model_init(SolverModel *model);
// The work of ZKcreateModel and ZKdeleteModel without the exported boundary, for the library's
// own working models; codes as the exports answer.
SolverModel *model_create(SolverEnv *env, int *error);
int model_delete(SolverModel **handle);

// Releases everything the model holds. With `keep_params` 0 the parameter copies and the time
// limit go too and the caller frees the record; with 1 they stay and the record is left as a
// new, empty, usable model of the same environment (callbacks emptied). Returns 0.
int model_clear(SolverModel *model, int keep_params);

#endif
