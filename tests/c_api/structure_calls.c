/* Quadratic terms, cones, sets, semicontinuous variables and a nonlinear structure loaded,
 * changed and read back through the public interface, compiled as C. Each function returns 0
 * when the calls behaved as documented, else the number of the first check that failed. */
#include <stddef.h>
#include <string.h>

#include "zunka.h"

/* Three L rows and four columns without coefficients. */
static int load_bare(SolverModel *model) {
  const double costs[4] = {0, 0, 0, 0}, rhs[3] = {1, 1, 1};
  /* Five equal starts give four empty columns, so each nonzero that a test counts later comes from
     its own calls. */
  const int begins[5] = {0, 0, 0, 0, 0};
  return ZKloadLPData(model, 3, 4, 1, 0.0, costs, rhs, "LLL", 0, begins, NULL, NULL, NULL, NULL,
                      NULL);
}

int c_api_quadratic_and_cones(void) {
  int error = -1;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = ZKcreateModel(env, &error);
  if (load_bare(model) != 0) return 1;
  /* Row -1 stands for the objective. The two entries are mirror images of one product, (0, 1) with
     2.0 and (1, 0) with 4.0. They are kept as a single term with their average, (2 + 4) / 2 = 3,
     which is what the read-back below expects. */
  const int rows[2] = {-1, -1}, c1[2] = {0, 1}, c2[2] = {1, 0};
  const double v[2] = {2.0, 4.0};
  if (ZKloadQCData(model, 2, rows, c1, c2, v) != 0) return 2;
  const int row2 = 2, col = 3;
  const double one = 1.0;
  /* This square of column 3 belongs to row 2, so the query for row -1 must still count one term. */
  if (ZKaddQCterms(model, 1, &row2, &col, &col, &one) != 0) return 3;
  int count = 0, q1[2], q2[2];
  double qv[2];
  if (ZKgetQCDatai(model, -1, &count, q1, q2, qv) != 0 || count != 1) return 4;
  if (q1[0] != 0 || q2[0] != 1 || qv[0] != 3.0) return 5;
  const int begins[2] = {0, 2}, members[2] = {0, 1};
  /* Cones are refused while quadratic terms are loaded. The same cone arrays are accepted further
     down, once the terms of rows -1 and 2, the two rows that have them, are deleted. */
  if (ZKloadConeData(model, 1, "Q", begins, members) != ZKERR_MODEL_ALREADY_LOADED) return 6;
  const int both[2] = {-1, 2};
  if (ZKdeleteQCterms(model, 2, both) != 0) return 7;
  char name[] = "c0";
  char *names[1] = {name};
  if (ZKaddCones(model, 1, "R", names, begins, members) != 0) return 8;
  const int longer[3] = {3, 1, 0};
  /* The new list replaces the old members instead of extending them: the cone had columns 0 and 1,
     and the count read back is 3, not 5. */
  if (ZKmodifyCone(model, 'R', 0, 3, longer) != 0) return 9;
  char type = 0;
  int cols[4];
  if (ZKgetConeDatai(model, 0, &type, &count, cols) != 0 || type != 'R' || count != 3) return 10;
  char text[8];
  if (ZKgetConeNamei(model, 0, text) != 0 || strcmp(text, "c0") != 0) return 11;
  ZKdeleteEnv(&env);
  return 0;
}

int c_api_sets_and_semicont(void) {
  int error = -1;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = ZKcreateModel(env, &error);
  if (load_bare(model) != 0) return 1;
  const char types[2] = {2, 4};
  /* Set 0 has type 2 and columns 0 and 1; set 1 has type 4, column 2 and a limit of 1. */
  const int card[2] = {0, 1}, begins[3] = {0, 2, 3}, members[3] = {0, 1, 2};
  if (ZKloadSETSData(model, 2, types, card, begins, members) != 0) return 2;
  const int more[2] = {3, 2};
  if (ZKmodifySET(model, 2, 0, 2, more) != 0) return 3;
  /* Only the first set of the arrays is added, again columns 0 and 1, and without limits. The
     total is then 2 + 1 + 2 = 5 members in three sets. */
  if (ZKaddSETS(model, 1, types, NULL, begins, members) != 0) return 4;
  int sets = 0, total = 0, limits[3], counts[3], starts[3], all[7];
  char kinds[3];
  if (ZKgetSETSData(model, &sets, &total, kinds, limits, counts, starts, all) != 0) return 5;
  /* The first member is 3 because set 0 was changed to columns 3 and 2; set 1 must come through
     that change untouched. */
  if (sets != 3 || total != 5 || kinds[1] != 4 || limits[1] != 1 || all[0] != 3) return 6;
  const int col = 3;
  const double lower = 2.0, upper = 10.0;
  if (ZKloadSemiContData(model, 1, &col, &lower, &upper) != 0) return 7;
  const int other = 1;
  /* Column 1 is not semicontinuous yet, so the change call appends it behind column 3 and the
     count becomes 2. */
  if (ZKmodifySemiContVars(model, 1, &other, &lower, &upper) != 0) return 8;
  int count = 0, cols[2];
  double lo[2], up[2];
  if (ZKgetSemiContData(model, &count, cols, lo, up) != 0 || count != 2) return 9;
  if (cols[1] != 1 || lo[1] != 2.0 || up[1] != 10.0) return 10;
  const int first = 0;
  if (ZKdeleteSemiContVars(model, 1, &first) != 0) return 11;
  ZKdeleteEnv(&env);
  return 0;
}

int c_api_nonlinear_structure(void) {
  int error = -1;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = ZKcreateModel(env, &error);
  if (load_bare(model) != 0) return 1;
  /* Column 0 is nonlinear in rows 2 and 0, the other columns in none. With the counts given, the
     starts need no closing fifth entry. */
  const int begins[4] = {0, 2, 2, 2}, counts[4] = {2, 0, 0, 0}, rows[2] = {2, 0};
  const int obj[1] = {1};
  if (ZKloadNLPData(model, begins, counts, NULL, rows, 1, obj, NULL) != 0) return 2;
  int nz = 0;
  if (ZKgetDimensions(model, NULL, NULL, NULL, &nz, NULL, NULL, NULL, NULL, NULL, NULL, NULL) !=
          0 ||
      nz != 2)
    return 3;
  const int new_rows[2] = {0, 1};
  /* Column 3 gains rows 0 and 1, which raises the nonlinear entries from two to four. */
  if (ZKaddNLPAj(model, 3, 2, new_rows, NULL) != 0) return 4;
  const int extra[4] = {1, 1, 1, 1};
  if (ZKaddEmptySpacesNLPAcolumns(model, extra) != 0) return 5;
  const int more[2] = {2, 3};
  if (ZKaddNLPobj(model, 2, more, NULL) != 0) return 6;
  /* The objective's columns go from 1 to 1, 2, 3 and, after this deletion, to 2, 3. */
  if (ZKdeleteNLPobj(model, 1, obj) != 0) return 7;
  int count = 0, cols[4];
  if (ZKgetNLPConstraintDatai(model, 0, &count, cols, NULL) != 0 || count != 2) return 8;
  if (cols[0] != 0 || cols[1] != 3) return 9;
  if (ZKgetNLPObjectiveData(model, &count, cols, NULL) != 0 || count != 2 || cols[0] != 2)
    return 10;
  int col_begin[5], col_count[4], nl_rows[4];
  double values[4];
  char flags[3];
  if (ZKgetNLPData(model, col_begin, col_count, values, nl_rows, &count, NULL, NULL, flags) != 0)
    return 11;
  /* The spare places added to each column do not show in the starts, which still end at 4. Row 1
     is nonlinear through column 3 and row 2 through column 0. */
  if (col_begin[4] != 4 || flags[1] != 1 || flags[2] != 1) return 12;
  if (ZKgetNLPVariableDataj(model, 0, &count, nl_rows, values) != 0 || count != 2) return 13;
  ZKdeleteEnv(&env);
  return 0;
}
