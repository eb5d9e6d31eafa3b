// Stand-ins (see driver_standins.h).
#include "mip/driver_standins.h"

// Only *error is written, so it must not be null; x is never read.
int bandb_offer_block_solution(MipBnbContext *, const double *, int, int, int, int *error, double,
                               int) {
  *error = 0;
  return 0;
}
