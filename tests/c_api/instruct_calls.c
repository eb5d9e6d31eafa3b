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
