// The stage assignment of a stochastic model's core: the number of stages T and the stage of
// every row and column, kept in the StocStructure of its stochastic data.
#ifndef MODEL_STOC_STAGES_H
#define MODEL_STOC_STAGES_H

struct StocData;
struct StocStructure;

// Sets T. Returns 0; 2010 for a null structure; 2336 for stages <= 0.
int spex_set_num_stages(StocStructure *s, int stages);
// Loads the stage of each of `rows` rows (columns): -1 (to be deduced, which sets flag 0x80) or
// 0 .. T-1. A new load replaces the array and recounts the rows (columns) per stage. Returns 0;
// 2010 for null stages; 2362 while T is not set; 2334 at the first stage below -1 or from T on,
// the rows (columns) before it keeping their stages.
int spex_load_row_stages(StocStructure *s, int rows, const int *stages);
int spex_load_col_stages(StocStructure *s, int cols, const int *stages);
// Copies the loaded row (column) stages into `stages`. Returns 0; 2010 for a null record or
// output; 2362 while T is not set; 2009 before a load.
int spex_get_row_stages(const StocData *data, int *stages);
int spex_get_col_stages(const StocData *data, int *stages);
// The stage of row (column) `index`: by the stage starts when they exist, else by the loaded
// stages; -1 for a negative index or an index no stage holds.
int spex_stage_of_row(const StocStructure *s, int index);
int spex_stage_of_col(const StocStructure *s, int index);

#endif
