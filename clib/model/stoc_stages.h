// The stage assignment of a stochastic model's core: the number of stages T and the stage of
// every row and column, kept in the StocStructure of its stochastic data.
#ifndef MODEL_STOC_STAGES_H
#define MODEL_STOC_STAGES_H

struct StocData;
struct StocParamRefTable;
struct StocStructure;

// Sets T. Returns 0; 2010 for a null structure; 2336 for stages <= 0.
int spex_set_num_stages(StocStructure *s, int stages);
// Loads the stage of each of `rows` rows (columns): -1 (to be deduced, which sets flag 0x80) or
// 0 .. T-1. A new load replaces the array and recounts the rows (columns) per stage. Returns 0;
// 2010 for null stages; 2362 while T is not set; 2334 at the first stage below -1 or from T on,
// the rows (columns) before it keeping their stages.
int spex_load_row_stages(StocStructure *s, int rows, const int *stages);
int spex_load_col_stages(StocStructure *s, int cols, const int *stages);
// Copies the loaded row (column) stages into `stages`, in the caller's numbering. Returns 0;
// 2010 for a null record or output; 2362 while T is not set; 2009 before a load.
int spex_get_row_stages(const StocData *data, int *stages);
int spex_get_col_stages(const StocData *data, int *stages);
// The stage of row (column) `index`: by the stage starts when they exist, else by the loaded
// stages; -1 for a negative index or an index no stage holds.
int spex_stage_of_row(const StocStructure *s, int index);
int spex_stage_of_col(const StocStructure *s, int index);
// Copies the sample size of each stage (-1 where none was given). Returns 0; 2010 for a null
// record or output; 2362 while T is not set; 2009 before the stage blocks.
int spex_get_sample_sizes(const StocData *data, int *sizes);
// The stage aggregation scheme: its length and entries (either output may be null). Returns 0;
// 2010 for a null record; 2009 when none was given.
int spex_get_stage_agg_scheme(const StocData *data, int *scheme, int *length);
// Keeps a copy of `length` entries of `scheme` (length 0 keeps an empty scheme). Returns 0;
// 2010 for a null record or scheme; 2025 for a negative length.
int spex_set_stage_agg_scheme(StocData *data, const int *scheme, int length);
// Gives stochastic parameter k of the instruction lists (numbered 0 .. count-1) stage
// stages[k] (kept when `stages` is null) and core value values[k] (0 when `values` is null).
// Returns 0; 2315 for a missing or empty table; 2317 when the lists number a parameter outside
// 0 .. count-1; 2334 at the first stage outside 0 .. T-1, the parameters before it keeping what
// they were given.
int spex_load_stocpar_data(StocParamRefTable *list, int T, const int *stages, const double *values);
// The stage (when `stages` is not null) and core value of every parameter, by number. Returns
// 0; 2010 for null values; 2315 without table; 2317 as above.
int spex_get_stocpar_data(const StocParamRefTable *list, int *stages, double *values);

#endif
