// Range rows: the convention shared with the file readers and the conversion into slack
// columns (api/range_rows.h), and ZKgetRangeData.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/query_model.h"
#include "model/range_slacks.h"
#include "model/solver_model.h"
#include "zunka.h"

// Decides which rows need a slack, gives that slack its sign, bound and name, and copies the
// model's stored ranges out to a caller.
bool range_row_is_covered(char type, double range, bool given) {
  if (type == 'N') return false;
  return range != 0.0 || (given && type != 'E');
}

RangeSlack range_slack_for(char type, double range) {
  if (type == 'L') return {1.0, std::fabs(range)};
  if (type == 'G') return {-1.0, std::fabs(range)};
  // With b = 10, R = 4 gives row - s = 10 with s up to 4, so activity 10..14; R = -3 gives row + s
  // = 10 with s up to 3, so 7..10.
  return range > 0.0 ? RangeSlack{-1.0, range} : RangeSlack{1.0, -range};
}

int range_slack_name(int64_t k, char *buffer, size_t size) {
  return std::snprintf(buffer, size, "slk%05lld", static_cast<long long>(k));
}

extern "C" ZK_API int ZKgetRangeData(SolverModel *model, double *ranges) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (query_data_readable(model) != 0 || !model->ranges) return ZKERR_INFO_NOT_AVAILABLE;
    // A null `ranges` only asks whether ranges exist: the result is 0 and nothing is copied.
    if (ranges && model->num_rows > 0)
      std::memcpy(ranges, model->ranges, sizeof(double) * static_cast<size_t>(model->num_rows));
    return 0;
  });
}
