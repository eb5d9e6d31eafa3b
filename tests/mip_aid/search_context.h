// A context for a search that a test drives by hand, holding the search's own services as a
// solve's set-up hands them: a component under test that offers a point, adds a cut or starts a
// sub-MIP reaches the search through them.
#ifndef TESTS_MIP_AID_SEARCH_CONTEXT_H
#define TESTS_MIP_AID_SEARCH_CONTEXT_H

#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"

struct SearchContext : MipBnbContext {
  SearchContext() { services = &mip_search_services(); }
};

#endif
