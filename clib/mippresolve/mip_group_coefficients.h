// Coefficient reduction on a row's clique cover (mippresolve/mip_row_clique_cover.h): a clique group
// contributes at most one literal, so a coefficient can be reduced as soon as the rest of the row
// without the group leaves no room for it. An equation's partition group of equal coefficients
// leaves the row (it always contributes that coefficient); on an inequality a literal's
// coefficient moves toward what the rest of the row allows, a packing group's coefficients all
// drop by the room the rest of the row never uses, and an integer singleton's coefficient is
// reduced the classical way. Every change keeps the row's integer points and is written to both
// sparse copies; the right-hand side follows.
//
// mipgub_group_coef_reduce_listed finds each group's members through the cover's position list;
// mipgub_group_coef_reduce scans the row for each group and refuses rows of more than 100 clique
// groups and more than 100 entries. Both return once a change has made the group extremes stale
// (the caller computes them again).
#ifndef PRESOLVE_MIP_GROUP_COEFFICIENTS_H
#define PRESOLVE_MIP_GROUP_COEFFICIENTS_H

#include "mippresolve/mip_group_propagation.h"

// `enabled`: the presolve's coefficient stage is on (an equal partition group leaves the row only
// then, and only with `mode` set, as in the main loop of the per-row reduction). *changed is set
// when an entry left the row, *coefs_changed when a coefficient changed.
void mipgub_group_coef_reduce(MipGroupWork *w, int mode, int enabled, int *changed,
                              int *coefs_changed);
void mipgub_group_coef_reduce_listed(MipGroupWork *w, int enabled, int *changed,
                                     int *coefs_changed);

#endif
