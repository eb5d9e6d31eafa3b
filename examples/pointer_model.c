/* Runs a model through the callable modelling library with its data in the program's memory:
 * the model reads its data from numbered pointers and writes its solution back through them.
 *
 * A workshop makes products A, B and C, each with a profit, the hours it takes and a limit on
 * how many can be sold; the workshop has 130 hours. The model's DATA section takes PROFIT,
 * HOURS and LIMIT from pointer 1 (product by product: profit, hours and limit of A, then of B,
 * then of C) and CAPACITY from pointer 2; after the solve it writes MAKE to pointer 3, the
 * hours used to pointer 4 and the solver's status to pointer 5 (0: global optimum).
 * The answer: make 60 of A, 5 of B and 40 of C, using all 130 hours, for a profit of 2310. */
#include <stdio.h>

#include "tarpd.h"

static const char kModel[] =
    "MODEL:\n"
    "SETS:\n"
    "PRODUCT / A B C /: PROFIT, HOURS, LIMIT, MAKE;\n"
    "ENDSETS\n"
    "MAX = @SUM(PRODUCT(P): PROFIT(P) * MAKE(P));\n"
    "USED = @SUM(PRODUCT(P): HOURS(P) * MAKE(P));\n"
    "USED <= CAPACITY;\n"
    "@FOR(PRODUCT(P): MAKE(P) <= LIMIT(P));\n"
    "DATA:\n"
    "PROFIT, HOURS, LIMIT = @POINTER(1);\n"
    "CAPACITY = @POINTER(2);\n"
    "@POINTER(3) = MAKE;\n"
    "@POINTER(4) = USED;\n"
    "@POINTER(5) = @STATUS();\n"
    "ENDDATA\n"
    "END\n"
    "TERSE\n"
    "GO\n"
    "QUIT\n";

/* Registers the memory as the next pointer; the library writes no more than its size. */
static int addPointer(TpoEnv *env, void *address, long long bytes) {
  int number = 0;
  return ZKsetPointerSizeTpo(env, address, bytes, &number);
}

int main(void) {
  double data[] = {20, 1, 60, 30, 2, 50, 24, 1.5, 40}; /* profit, hours, limit of A, B, C */
  double capacity = 130;
  double make[3] = {-1, -1, -1};
  double used = -1;
  double status = -1;
  TpoEnv *env = ZKcreateEnvTpo();
  if (!env) {
    fprintf(stderr, "the engine could not start\n");
    return 1;
  }
  int rc = addPointer(env, data, sizeof data);
  if (rc == TPO_OK) rc = addPointer(env, &capacity, sizeof capacity);
  if (rc == TPO_OK) rc = addPointer(env, make, sizeof make);
  if (rc == TPO_OK) rc = addPointer(env, &used, sizeof used);
  if (rc == TPO_OK) rc = addPointer(env, &status, sizeof status);
  if (rc == TPO_OK) rc = ZKexecuteScriptTpo(env, kModel);
  ZKdeleteEnvTpo(env);
  if (rc != TPO_OK) {
    fprintf(stderr, "script result %d\n", rc);
    return 1;
  }
  printf("status %g make A %g B %g C %g hours %g\n", status, make[0], make[1], make[2], used);
  return status == 0 ? 0 : 1;
}
