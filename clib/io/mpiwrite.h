// The instruction-list model writer (ZKwriteMPIFile, zunka.h), for the library's own callers: the
// export's work without the exported boundary, with its checks (2010, 2009 for a model without
// instruction lists) and codes.
#ifndef IO_MPIWRITE_H
#define IO_MPIWRITE_H

struct SolverModel;

int mpiwrite_model_file(SolverModel *model, const char *path);
// The same with the constraints written with `row_types` (one letter per row of the model) in
// place of their own types; the model is only read.
int mpiwrite_model_file_with_row_types(SolverModel *model, const char *path, const char *row_types);

#endif
