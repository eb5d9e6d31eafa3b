// Release of what a model derives from its data between calls: solver work kept for warm
// starts, row-wise copies of the matrix, name lookup tables, a child working model and a
// presolve record; and the compaction of the quadratic-term storage. Every routine empties the
// fields it frees, so calling it again finds nothing and changes nothing. The exports of this
// module are declared in zunka.h.
#ifndef MODEL_MODEL_FREE_H
#define MODEL_MODEL_FREE_H

#include <cstdint>

struct SolverModel;
struct NameHashTable;
struct EliminationStore;

// The simplex work, the external solver's task, the barrier task, the child model and the
// presolve record.
void model_free_solver_work(SolverModel *model);
// The work of ZKfreeSolverMemory without the exported boundary and the handle check: the solver
// work, the constraint-name table, the row lookup and the row-wise copies of the matrix.
void model_free_solver_memory(SolverModel *model);
// The columns the quadratic sub-problem eliminated; the store is left empty.
void model_free_elimination_store(EliminationStore *store);
// The child model (deleted and unlisted) and the presolve record.
void model_free_child_and_presolve(SolverModel *model);
// The three row-wise copies of the matrix.
void model_free_rowwise_matrices(SolverModel *model);
// The constraint-name table and the row lookup block of the row getters.
void model_free_rowwise_data(SolverModel *model);
// One name lookup table each; the next lookup by name builds it again.
void model_free_varhash(SolverModel *model);
void model_free_conhash(SolverModel *model);
void model_free_conehash(SolverModel *model);
// All quadratic-term arrays, then the row-wise copies. The counts are the caller's to reset.
void model_free_qcdata(SolverModel *model);
// Closes the gaps that deleted quadratic terms left: kept blocks move down in block order,
// blocks without terms are dropped, and the row-to-block map follows.
void model_compact_qcdata(SolverModel *model);

// Frees a lookup table's name arrays and buckets and leaves it empty, its built flag (when
// given) 0.
void model_release_name_table(NameHashTable *table, int32_t *built);

// The evaluation adaptor's scratch and the row list of a gradient routine.
void model_free_eval_scratch(SolverModel *model);
void model_free_gradcalc_rows(SolverModel *model);

// The work of ZKfreeHashMemory and ZKfreeNameData without the exported boundary, with the handle
// check.
void model_free_hash_memory(SolverModel *model);
int model_free_name_data(SolverModel *model);

#endif
