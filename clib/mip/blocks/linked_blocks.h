// The integer solve of a model whose blocks share linking columns: each block, with a copy of
// every linking column, is loaded side by side into one joint model, rows tie the copies of each
// linking column together, and the joint model is solved once; its solution is the given
// model's. Also the builders behind it (a model appended to another, the tying rows) and the
// copy of listed rows from one model into another.
#ifndef MIP_LINKED_BLOCKS_H
#define MIP_LINKED_BLOCKS_H

struct MipModelEdits;
struct SolverModel;

// The linked route (ZK_IPARAM_DECOMPOSITION_TYPE 3). The blocks are found with three asked for;
// a model with quadratic, conic or nonlinear parts, or with fewer than two blocks, is left to the
// ordinary search (0, status unchanged). The joint model is solved with edits.solve_mip under
// the given model's callbacks and settings (time limit: what is left of it); when it ends with
// status 1, 3, 4 or 5 that status, objective, bound, point and the counters become the given
// model's (a linking column takes its first block's copy), also when a limit stopped it. Returns
// 0, 2010, or the code of the first failing step (the given model then keeps its solution as it
// was).
int bnbdec_solve_linked(SolverModel *model, const MipModelEdits &edits);

// Appends the source's columns and rows to the target: into a target without data the source's
// linear data, types and names are loaded; otherwise the columns are added (types, names, costs,
// bounds) and then the rows with their entries on the added columns. Returns 0, the code of the
// target's dimension query other than 2009, or of a load or an addition.
int bnbdec_append_model(SolverModel *target, SolverModel *source, const MipModelEdits &edits);

// Ties the copies of the linking columns in the joint model `target` built from `block_count`
// block models in order (each loaded by bnbdec_load_block_named with its d linking columns
// first): for each pair of consecutive blocks and each linking column one equality row, +1 on
// the first block's copy and -1 on the next one's, named "L%07d" from 0; then the copies of
// every block but the first lose their cost, so that each linking column counts once. Returns
// 0, 2010, 2015 (block models without maps, with different numbers of linking columns, or rows
// that did not all arrive), or the code of an addition or a cost change.
int bnbdec_add_linking_rows(SolverModel *target, SolverModel *const *block_models, int block_count,
                            const MipModelEdits &edits);

#endif
