/* Loading, querying and information items through the public interface, compiled as C. Each
 * function returns 0 when the calls behaved as documented, else the number of the first check
 * that failed. */
#include <string.h>

#include "zunka.h"

/* min x0 + 2 x1  s.t.  x0 + x1 >= 1 (row "cap"),  x0 - x1 <= 3;  0 <= x0 <= 4, x1 free above 0.
 * The entry of row 0 in column 1 is given in two parts (0.5 + 0.5) and is summed on load. */
static int load_small(SolverModel *model) {
  double costs[] = {1, 2}, rhs[] = {1, 3}, upper[] = {4, 1e40};
  char types[] = {'G', 'L'};
  int begins[] = {0, 2, 5};
  int rows[] = {0, 1, 0, 1, 0};
  double values[] = {1, 1, 0.5, -1, 0.5};
  return ZKloadLPData(model, 2, 2, 1, 0.0, costs, rhs, types, 5, begins, NULL, values, rows, NULL,
                      upper);
}

int c_api_load_and_query(void) {
  int error = -1;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = ZKcreateModel(env, &error);
  if (!model) return 1;
  if (load_small(model) != 0) return 2;
  if (load_small(model) != ZKERR_MODEL_ALREADY_LOADED) return 3;
  char cap[] = "cap", lim[] = "lim", x[] = "x", y[] = "y";
  char *row_names[] = {cap, lim};
  char *col_names[] = {x, y};
  if (ZKloadNameData(model, "small", NULL, NULL, NULL, NULL, row_names, col_names, NULL) != 0)
    return 4;
  if (ZKloadVarType(model, "CI") != 0) return 5;

  int begins[3], lengths[2], rows[4], n = 0, m = 0, nnz = 0, index = -1;
  double values[4], upper[2];
  if (ZKgetDimensions(model, &n, &m, NULL, &nnz, NULL, NULL, NULL, NULL, NULL, NULL, NULL) != 0)
    return 6;
  if (n != 2 || m != 2 || nnz != 4) return 7;
  if (ZKgetLPData(model, NULL, NULL, NULL, NULL, NULL, begins, lengths, values, rows, NULL,
                  upper) != 0)
    return 8;
  if (begins[2] != 4 || lengths[1] != 2 || values[2] != 1.0 || upper[1] != 1e30) return 9;
  if (ZKgetConstraintIndex(model, "lim", &index) != 0 || index != 1) return 10;
  if (ZKgetVariableIndex(model, "z", &index) != ZKERR_COLUMN_TOKEN_NOT_FOUND) return 11;

  int count = 0, cols[2];
  if (ZKgetLPConstraintDatai(model, 1, NULL, NULL, &count, cols, values) != 0) return 12;
  if (count != 2 || cols[1] != 1 || values[1] != -1.0) return 13;

  int num_int = -1, cls = -1;
  double pobj = 0;
  if (ZKgetInfo(model, ZK_IINFO_NUM_INT, &num_int) != 0 || num_int != 1) return 14;
  if (ZKgetInfo(model, 2002, &cls) != 0 || cls != 15) return 15;
  if (ZKgetInfo(model, ZK_DINFO_POBJ, &pobj) != ZKERR_INFO_NOT_AVAILABLE || pobj != 1e30)
    return 16;
  if (ZKgetPrimalSolution(model, values) != ZKERR_INFO_NOT_AVAILABLE) return 17;
  if (ZKdeleteEnv(&env) != 0) return 18;
  return 0;
}
