// Finding a block structure of a model's matrix and loading it into the model
// (ZKfindBlockStructure, zunka.h), for the library's own callers: the export's work without the
// exported boundary, with its checks and codes.
#ifndef DISPATCH_BLOCK_STRUCTURE_FIND_H
#define DISPATCH_BLOCK_STRUCTURE_FIND_H

struct SolverModel;

int block_structure_find(SolverModel *model, int blocks, int type);

#endif
