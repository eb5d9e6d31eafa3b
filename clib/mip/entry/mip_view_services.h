// The search's side of MipView: the services every component reaches the search through. Whoever
// makes a context for a search hands it these (MipBnbContext::services); components take the
// view they are handed.
#ifndef MIP_MIP_VIEW_SERVICES_H
#define MIP_MIP_VIEW_SERVICES_H

#include "mip/context/mip_view.h"

// The services of the search: the cut pool's offer, the incumbent update, the relaxation
// solve and its outcome, a whole solve of another model and the sub-MIP.
const MipServices &mip_search_services();

#endif
