/* Instruction-list calls of the public interface compiled as C: a model loaded as instruction
 * lists and read back, and one built row by row. Each function returns 0 when the calls behaved
 * as documented. */
#include <stddef.h>

#include "zunka.h"

/* minimize 2 x0 - x1 subject to x0 + x1 - 3 <= 0, loaded and read back with ZKgetInstruct. */
int c_api_instruct_load_call(void) {
  int error = 0, rc = 1;
  const int code[] = {EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_MINUS,
                      EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_NUM, 1, EP_MINUS};
  const double numbers[] = {2, 3};
  const int sense = 1, obj_begin = 0, obj_len = 8, con_begin = 8, con_len = 8;
  int back[16], back_begin = 0, back_len = 0;
  double rhs = 0;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? ZKcreateModel(env, &error) : NULL;
  if (model &&
      ZKloadNLPCode(model, 1, 1, 2, 2, &sense, "L", NULL, code, 16, NULL, numbers, NULL,
                    &obj_begin, &obj_len, &con_begin, &con_len, NULL, NULL) == 0 &&
      ZKgetInstruct(model, NULL, NULL, NULL, back, NULL, NULL, NULL, NULL, &back_begin, &back_len,
                    NULL, NULL) == 0 &&
      back[8] == EP_PUSH_VAR && back_begin == 8 && back_len == 8 &&
      ZKgetLPData(model, NULL, NULL, NULL, &rhs, NULL, NULL, NULL, NULL, NULL, NULL, NULL) == 0 &&
      rhs == 3)
    rc = 0;
  if (env) ZKdeleteEnv(&env);
  return rc;
}

/* One row x0 + x1 >= 1 and the objective x1, through the row-wise builder. */
int c_api_row_wise_call(void) {
  int error = 0, rc = 1, row = -1, out = 0;
  const double one = 1;
  const int objective[] = {EP_PUSH_VAR, 1};
  const int constraint[] = {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS, EP_PUSH_NUM, 0, EP_MINUS};
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? ZKcreateModel(env, &error) : NULL;
  int n = 0, m = 0, nz = 0;
  if (model && ZKaddLRWNumbers(model, 1, &one, NULL) == ZKERR_MODEL_NOT_LOADED &&
      ZKloadLPInstRowWise(model, 1, 1, 2, NULL, NULL, NULL, NULL, NULL) == 0 &&
      ZKaddLRWNumbers(model, 1, &one, NULL) == 0 &&
      ZKaddLRWobjective(model, 1, 2, objective, &out) == 0 &&
      ZKaddLRWconstraint(model, 'G', 8, constraint, &row) == 0 && row == 0 &&
      ZKbuildLRWModel(model) == 0 &&
      ZKgetDimensions(model, &n, &m, NULL, &nz, NULL, NULL, NULL, NULL, NULL, NULL, NULL) == 0 &&
      n == 2 && m == 1 && nz == 2)
    rc = 0;
  if (env) ZKdeleteEnv(&env);
  return rc;
}

/* Problem 71 of Hock and Schittkowski through the shared library: minimize
 * x0 x3 (x0 + x1 + x2) + x2 subject to x0 x1 x2 x3 - 25 >= 0 and
 * x0^2 + x1^2 + x2^2 + x3^2 - 40 = 0, 1 <= x <= 5, from (1, 5, 5, 1): a local optimum of
 * 17.0140173 at (1, 4.7430, 3.8211, 1.3794). */
int c_api_local_nlp_call(void) {
  int error = 0, rc = 1, status = 0;
  const int code[] = {/* objective */
                      EP_PUSH_VAR, 0, EP_PUSH_VAR, 3, EP_MULTIPLY, EP_PUSH_VAR, 0, EP_PUSH_VAR, 1,
                      EP_PLUS, EP_PUSH_VAR, 2, EP_PLUS, EP_MULTIPLY, EP_PUSH_VAR, 2, EP_PLUS,
                      /* x0 x1 x2 x3 - 25 */
                      EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_VAR, 2, EP_MULTIPLY,
                      EP_PUSH_VAR, 3, EP_MULTIPLY, EP_PUSH_NUM, 0, EP_MINUS,
                      /* x0^2 + x1^2 + x2^2 + x3^2 - 40 */
                      EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_PUSH_VAR, 1,
                      EP_MULTIPLY, EP_PLUS, EP_PUSH_VAR, 2, EP_PUSH_VAR, 2, EP_MULTIPLY, EP_PLUS,
                      EP_PUSH_VAR, 3, EP_PUSH_VAR, 3, EP_MULTIPLY, EP_PLUS, EP_PUSH_NUM, 1,
                      EP_MINUS};
  const double numbers[] = {25, 40};
  const double start[] = {1, 5, 5, 1}, lower[] = {1, 1, 1, 1}, upper[] = {5, 5, 5, 5};
  const int sense = 1, obj_begin = 0, obj_len = 17, con_begin[] = {17, 31}, con_len[] = {14, 26};
  double objective = 0, x[4] = {0, 0, 0, 0};
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? ZKcreateModel(env, &error) : NULL;
  if (model &&
      ZKloadNLPCode(model, 2, 1, 4, 2, &sense, "GE", NULL, code, 57, NULL, numbers, start,
                    &obj_begin, &obj_len, con_begin, con_len, lower, upper) == 0 &&
      ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2) == 0 &&
      ZKoptimize(model, 0, &status) == 0 && status == 8 &&
      ZKgetInfo(model, ZK_DINFO_POBJ, &objective) == 0 && objective > 17.01401 &&
      objective < 17.01402 && ZKgetPrimalSolution(model, x) == 0 && x[0] > 0.99999 &&
      x[0] < 1.00001 && x[1] > 4.742 && x[1] < 4.744)
    rc = 0;
  if (env) ZKdeleteEnv(&env);
  return rc;
}
