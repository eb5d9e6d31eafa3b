// The stand-ins of the cut rounds (see separation_standins.h).
#include "mip/separation_standins.h"

int divbandb_flow_path_cuts(const SeparationCall &) {
  return 0;
}

int divbandb_implied_bound_cuts(MipBnbContext *, SeparationWorkspace *, CutCandidate *,
                                const double *, double, int) {
  return 0;
}

int divbandb_drop_weak_cuts(MipBnbContext *, SeparationWorkspace *, int, CutStatistics *,
                            int *removed_new) {
  *removed_new = 0;
  return 0;
}

int bnbheu_repair_heuristic(MipBnbContext *, const double *) {
  return 0;
}
