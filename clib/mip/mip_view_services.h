// The search's side of MipView: the services every component reaches the search through, and
// the view of the search at one call place. Only the search includes this header; components
// take the view they are handed.
#ifndef MIP_MIP_VIEW_SERVICES_H
#define MIP_MIP_VIEW_SERVICES_H

#include "mip/mip_view.h"

// The services of the search: the cut pool's offer, the incumbent update and the relaxation
// solve.
const MipServices &mip_search_services();

// The view at `place` of point x (null: the relaxation point of the working model's solution,
// when there is one) with objective x_objective: the working model's bounds, the incumbent
// while there is one, and the cut depth of the current node.
MipView mip_view_at(MipBnbContext *ctx, MipCallPlace place, const double *x, double x_objective);

#endif
