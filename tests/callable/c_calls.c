/* Calls of the callable library compiled as C, so that tarpd.h stays valid C: an environment, a
 * pointer, a progress value and a script run with its log file. Returns 0 when the calls behaved
 * as documented, else the number of the check that failed. */
#include <stdio.h>

#include "tarpd.h"

static int count_message(TpoEnv *env, void *user_data, int message, const char *text) {
  (void)env;
  (void)text;
  if (message == 117) ++*(int *)user_data;
  return 0;
}

int tarpd_c_calls(const char *log_path) {
  int rc = 0, number = 0, messages = 0, vars = -1;
  double value = 0.0;
  TpoEnv *env = ZKcreateEnvTpo();
  if (env == NULL) return 1;
  if (ZKsetPointerSizeTpo(env, &value, (long long)sizeof value, &number) != TPO_OK || number != 1)
    rc = 2;
  if (rc == 0 && ZKgetCallbackInfoTpo(env, TPO_INFO_NUM_VARS, &vars) != TPO_OK) rc = 3;
  if (rc == 0 && ZKsetCallbackErrorTpo(env, count_message, &messages) != TPO_OK) rc = 4;
  if (rc == 0 && ZKopenLogFileTpo(env, log_path) != TPO_OK) rc = 5;
  if (rc == 0 && ZKexecuteScriptTpo(env, "XYZ\nQUIT\n") != TPO_OK) rc = 6;
  if (rc == 0 && messages != 1) rc = 7;
  if (ZKdeleteEnvTpo(env) != TPO_OK && rc == 0) rc = 8;
  remove(log_path);
  return rc;
}
