// The link from a model the MIP presolve reduced to the model it was reduced from: the reduced
// model's columns map to places in the bound arrays of the source, so that bound changes made on
// the reduced model (by the branch-and-bound code, through the bound modifiers) reach the source
// too. The MIP presolve makes the record and sets the reduced model's parent_model link.
#ifndef MODEL_PRESOLVE_LINK_H
#define MODEL_PRESOLVE_LINK_H

#include <cstdint>

struct PresolveLink {
  int32_t num_cols;  // columns of the reduced model that are mapped (0 .. num_cols - 1)
  int32_t *col_map;  // reduced column -> place in `lower` and `upper`; owned
  double *lower;     // the source model's bound arrays; not owned
  double *upper;
};

// Frees the record and its map and empties *link; nothing for an empty field.
void mippresl_free_link(PresolveLink **link);

#endif
