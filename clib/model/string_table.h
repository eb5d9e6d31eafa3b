// The string list of a model (ZKloadStringData, ZKbuildStringData, ZKdeleteStringData, in
// zunka.h) and its internal loader of values alone.
#ifndef MODEL_STRING_TABLE_H
#define MODEL_STRING_TABLE_H

struct SolverModel;

// Gives the model (creating its NlpCode when it has none) a string table of `count` values
// without texts, replacing the one it had, and marks the values built. Returns 0, 2010 (NULL
// model, or NULL values with a count above 0) or 2001 (nothing changes).
int loadnlp_load_string_values(SolverModel *model, int count, const double *values);

// The work of ZKloadStringData and ZKbuildStringData without the exported boundary, with the
// handle check.
int string_table_load(SolverModel *model, int count, char **texts);
int string_table_build(SolverModel *model);

#endif
