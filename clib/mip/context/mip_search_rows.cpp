// The search's own rows (see mip_search_rows.h).
#include "mip/context/mip_search_rows.h"

namespace {

// Declares the search's two rows and, at the end, gives the tree row the wall time that the other
// rows leave.
struct SearchRowEntry {
  const char *name;
};

constexpr SearchRowEntry kSearchRows[] = {
    {"relaxation"},
    {"tree and bookkeeping"},
};
static_assert(sizeof kSearchRows / sizeof kSearchRows[0] == 2);
static_assert(mip_search_row(MipSearchRow::kRelaxation) == 0);
static_assert(mip_search_row(MipSearchRow::kTree) == 1);

}  // namespace

void mip_search_rows_declare(MipComponentStats &stats) {
  stats.declare(MipFamily::kSearch, kSearchRows);
}

void mip_search_rows_close(MipComponentStats &stats, double search_seconds) {
  MipComponentCounters &tree = stats.of(MipFamily::kSearch, mip_search_row(MipSearchRow::kTree));
  // The total includes the tree row's present seconds, so they come out first: 10 s of search with
  // 7 s elsewhere leaves 3 s.
  const double others = stats.total_seconds() - tree.seconds;
  tree.calls = 1;
  tree.seconds = search_seconds - others;
}
