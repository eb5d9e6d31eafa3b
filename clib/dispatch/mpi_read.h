// The instruction-list (MPI) file reader for the library's own callers.
#ifndef DISPATCH_MPI_READ_H
#define DISPATCH_MPI_READ_H

struct SolverModel;

// The work of ZKreadMPIFile without the exported boundary: 2010, 2030 for a model that holds
// data, 2002 when the file cannot be opened, 2008 for an error in it (the model's file error
// says where), the loaders' codes. A read loads the whole model or leaves it empty.
int mpiread_load_model(SolverModel *model, const char *path);

#endif
