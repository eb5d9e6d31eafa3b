// Loading the parts of a model beyond its linear data, for the library's own callers: the work
// of ZKloadConeData, ZKloadQCData, ZKloadSETSData, ZKloadSemiContData, ZKloadNLPData,
// ZKloadVarPriorities and ZKloadBlockStructure without the exported boundary. Each checks the
// handle and its arguments and answers as its export does (see zunka.h).
#ifndef MODEL_LOAD_PARTS_H
#define MODEL_LOAD_PARTS_H

struct SolverModel;

int load_cone_data(SolverModel *model, int cones, const char *types, const int *begins,
                   const int *cols);
int load_qc_data(SolverModel *model, int count, const int *rows, const int *cols1, const int *cols2,
                 const double *values);
int load_sets_data(SolverModel *model, int sets, const char *types, const int *card,
                   const int *begins, const int *cols);
int load_semicont_data(SolverModel *model, int count, const int *cols, const double *lower,
                       const double *upper);
int load_nlp_data(SolverModel *model, const int *begins, const int *counts, const double *values,
                  const int *rows, int nobj, const int *obj_cols, const double *obj_values);
int load_var_priorities(SolverModel *model, int *priorities);
int load_block_structure(SolverModel *model, int blocks, int *row_block, int *col_block, int type);

#endif
