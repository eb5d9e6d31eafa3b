// ModelIdentity: the first sub-record of a SolverModel, what ties the record to its environment
// and to the models derived from it or working beside it. It comes first so that words that
// identify a handle sit at the start of every model record.
#ifndef MODEL_MODEL_IDENTITY_H
#define MODEL_MODEL_IDENTITY_H

#include <cstdint>

struct SolverEnv;
struct SolverModel;

struct ModelIdentity {
  // kModelMagic from creation until deletion overwrites it; the first word of the first base of
  // SolverModel, so that a handle's kind can be read without knowing its type
  // (model/handle_check.h).
  uint64_t magic;
  SolverEnv *env;
  SolverModel *parent_model;    // source of a derived working model; not owned
  SolverModel *related_model1;  // models of the global solver; not owned
  SolverModel *related_model2;
  // 0 for a model the user created; a relaxation copy of the global optimizer is one deeper
  // than the model it was built from. Loads report progress and statistics only at depth 0:
  // a copy's load is the library's own work, not a model the user loaded.
  int32_t submodel_depth;
};

#endif
