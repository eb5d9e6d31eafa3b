// The links between 0-1 columns and the columns they switch that the reduced-cost fixings read
// (column_links.h builds and reads them).
#ifndef MIP_COLUMN_LINK_STATE_H
#define MIP_COLUMN_LINK_STATE_H

#include <vector>

// Binary `binary` switches `column`: the column is 0 while the binary is 0, and at least
// `weight` (> 0) while it is 1.
struct BinLink {
  int binary = -1;
  int column = -1;
  double weight = 0;
};

struct BnbColumnLinks {
  std::vector<BinLink> bin_links;
  std::vector<int> bin_link_of;  // per column 1 + its first record, 0 none (empty: no records)
};

#endif
