// Release of the link from a reduced model to its source.
#include "model/presolve_link.h"

#include <cstdlib>

void mippresl_free_link(PresolveLink **link) {
  if (!*link) return;
  std::free((*link)->col_map);
  std::free(*link);
  *link = nullptr;
}
