// The exports that turn an error code into its text, and the one that reports the input line a
// model-file reader rejected.
#include <cstdio>

#include "core/error_path.h"
#include "core/error_table.h"
#include "model/error_messages.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "zunka.h"

int model_error_message(SolverEnv *env, int code, char *message) {
  if (!message) return ZKERR_NULL_POINTER;
  return error_table_message(env_is_valid(env) ? env_error_table(env) : nullptr, code, message);
}

extern "C" ZK_API int ZKgetErrorMessage(SolverEnv *env, int code, char *message) {
  return zk_boundary([&]() -> int { return model_error_message(env, code, message); });
}

extern "C" ZK_API int ZKgetFileError(SolverModel *model, int *line, char *text) {
  return zk_boundary([&]() -> int {
    if (!line || !text) return ZKERR_NULL_POINTER;
    *line = 0;
    text[0] = '\0';
    if (!model_is_valid(model) || !model->file_error_text) return ZKERR_NO_ERROR;
    *line = model->file_error_line;
    std::snprintf(text, ZK_FILE_ERROR_TEXT_SIZE, "%s", model->file_error_text);
    return ZKERR_NO_ERROR;
  });
}
