// ZKfindIUS, and the reports of the last infeasible or unbounded set: ZKwriteIIS and ZKwriteIUS.
#include "api/model_edits.h"
#include "core/error_path.h"
#include "iis/iis_work.h"
#include "model/add_rows_cols.h"
#include "model/handle_check.h"
#include "zunka.h"

extern "C" ZK_API int ZKfindIUS(SolverModel *model, int level) {
  return zk_boundary([&]() -> int {
    // `level` is not checked here; it reaches `ius_find` as given, and that routine's code is
    // returned unchanged.
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    // The entries are matched to the members of `IisModelEdits` by position, so their order must
    // follow that struct. Static storage keeps the table alive after this call returns.
    static const IisModelEdits kEdits = {api_add_variables,    modify_add_rows,
                                         api_delete_variables, api_delete_constraints,
                                         quickback_info_get,   api_solve_mip};
    return ius_find(model, level, kEdits);
  });
}

extern "C" ZK_API int ZKwriteIIS(SolverModel *model, const char *path) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
    return iis_write_report(model, path);
  });
}

extern "C" ZK_API int ZKwriteIUS(SolverModel *model, const char *path) {
  return zk_boundary([&]() -> int {
    // A null path gives the same code as a bad model handle, while an empty string passes on to
    // the report writer.
    if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
    return ius_write_report(model, path);
  });
}
