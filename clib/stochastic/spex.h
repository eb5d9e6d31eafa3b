// The routines of the stochastic core, all under one set of names (README.md has the map of the
// names left out). The record they work on is the model's StocData (model/stoc_record.h), its
// stage assignment (model/stoc_stages.h) and parameters (model/stoc_params.h).
#ifndef STOCHASTIC_SPEX_H
#define STOCHASTIC_SPEX_H

struct SolverModel;
struct StocStructure;

// Cuts the core into its T(T+1)/2 stage blocks, once per structure: orders the core by stage
// when the stage starts are missing (2337 when ZK_IPARAM_CORE_ORDER_BY_STAGE is 0), takes a
// stage-ordered working copy of it, checks that no row uses a column of a later stage, gives
// every cone its stage and fills the blocks with their statistics. Returns 0 (at once when the
// structure is decomposed already); 2010; 2316 when the stage arrays do not match the core's
// size; 2375 / 2376 for a later stage without rows / a stage without columns; 2029 for a cone
// over several stages; 2023 when the progress callback stops it; 2053 when entries are lost to a
// row of an earlier stage than their column; 2015; 2001; the errors of the copy. On failure the
// structure is not marked decomposed and its earlier copy, if any, stays.
int spex_decompose_core_matrix(StocStructure *s, SolverModel *core);
// With `recompute`, rebuilds the stage starts from the stage of each ordered row and column
// (which must be in stage order); in every case checks that each stage has rows (a first stage
// without rows only warns: 2375 for a later one) and columns (2376). Returns 0 or that code, or
// 2001.
int spex_set_stage_starts(StocStructure *s, int recompute);
// inverse[order[i]] = i for i < n.
void spex_invert_order(const int *order, int *inverse, int n);
// The stage of every cone of the core copy into cone_stage: the stage that holds all its
// columns, -1 when none does (the highest when several do, as for a cone without columns).
// Returns 0, 2010 without copy or column stages, 2001, or an error of the cone queries.
int spex_cone_stages(StocStructure *s, int *cone_stage);
// The room a block starts with for a core of `nonzeros` entries in `stages` stages.
int spex_block_start_capacity(int nonzeros, int stages);

// Looks x up in the value table by exact equality: the core's numbers in order, then the added
// values (by binary search when they are sorted). Returns 1 with its index, else 0.
int spex_find_value(const StocStructure *s, double x, int *index);
// Makes sure x is in the value table: appended after the added values when missing (the room
// grows by 10), and into the number table of the core copy's instruction lists at the same
// index. Returns 0, 2001 (the table unchanged) or an error of the number table.
int spex_add_value(StocStructure *s, double x);

#endif
