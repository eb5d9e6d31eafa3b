/* Calls of the public interface compiled as C, so the header stays valid C and the exports link
 * from a C program. Each function returns 0 when the call behaved as documented. */
#include <string.h>

#include "zunka.h"

int c_api_version_call(void) {
  char version[256];
  ZKgetVersionInfo(version, NULL);
  return strcmp(version, "6.1.1.522") == 0 ? 0 : 1;
}

int c_api_error_message_call(void) {
  char message[140];
  if (ZKgetErrorMessage(NULL, ZKERR_OUT_OF_MEMORY, message) != 0) return 1;
  if (strcmp(message, "Could not allocate enough memory.") != 0) return 1;
  if (ZKgetErrorMessage(NULL, ZKERR_NO_ERROR, message) != ZKERR_INVALID_ERRCODE) return 1;
  return strcmp(message, "No errors.") == 0 ? 0 : 1;
}

int c_api_file_error_call(void) {
  int line = -1;
  char text[ZK_FILE_ERROR_TEXT_SIZE] = "x";
  if (ZKgetFileError(NULL, &line, text) != 0) return 1;
  return line == 0 && text[0] == '\0' ? 0 : 1;
}

/* Reads a small model from `good` (an MPS file) and fails on `bad`, whose sixth line is wrong. */
int c_api_mps_read_call(const char *good, const char *bad) {
  int error = 0, n = 0, m = 0, nz = 0, line = 0, rc = 1;
  char text[ZK_FILE_ERROR_TEXT_SIZE];
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? ZKcreateModel(env, &error) : NULL;
  SolverModel *other = env ? ZKcreateModel(env, &error) : NULL;
  if (model && other && ZKreadMPSFile(model, good, 0) == 0 &&
      ZKgetDimensions(model, &n, &m, NULL, &nz, NULL, NULL, NULL, NULL, NULL, NULL, NULL) == 0 &&
      n == 1 && m == 1 && nz == 1 && ZKreadMPSFileFR(other, bad, 0, 0, 0) == ZKERR_MPS_FILE_ERROR &&
      ZKgetFileError(other, &line, text) == 0 && line == 6)
    rc = 0;
  if (env) ZKdeleteEnv(&env);
  return rc;
}

/* Reads `good`, writes it to `written` in free format and reads that back: the same sizes. */
int c_api_mps_write_call(const char *good, const char *written) {
  int error = 0, n = 0, m = 0, nz = 0, rc = 1;
  SolverEnv *env = ZKcreateEnv(&error, NULL);
  SolverModel *model = env ? ZKcreateModel(env, &error) : NULL;
  SolverModel *copy = env ? ZKcreateModel(env, &error) : NULL;
  if (model && copy && ZKreadMPSFile(model, good, 0) == 0 &&
      ZKwriteMPSFile(model, written, 0) == 0 &&
      ZKwriteReducedMPSFile(model, written, 0) == ZKERR_ERROR_IN_INPUT &&
      ZKreadMPSFile(copy, written, 0) == 0 &&
      ZKgetDimensions(copy, &n, &m, NULL, &nz, NULL, NULL, NULL, NULL, NULL, NULL, NULL) == 0 &&
      n == 1 && m == 1 && nz == 1)
    rc = 0;
  if (env) ZKdeleteEnv(&env);
  return rc;
}
