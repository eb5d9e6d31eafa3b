// The stand-ins of the cut rounds (see separation_standins.h).
#include "mip/separation_standins.h"

int bnbheu_repair_heuristic(MipBnbContext *, const double *) {
  return 0;
}
