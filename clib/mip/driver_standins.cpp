// Stand-ins (see driver_standins.h).
#include "mip/driver_standins.h"

int bandb_root_probing(MipBnbContext *) {
  return 0;
}

int bandb_node_preprocess(MipBnbContext *, int, int, NodePreprocessOutcome *out) {
  *out = NodePreprocessOutcome{};
  return 0;
}

int bandb_offer_block_solution(MipBnbContext *, const double *, int, int, int, int *error, double,
                               int) {
  *error = 0;
  return 0;
}
