// Stand-in until the environment record exists: no environment holds a table yet, so every
// lookup builds a temporary one (with the same texts). The environment module replaces this
// file with its own env_error_table.
#include "base/error_table.h"

const ErrorTable *env_error_table(const SolverEnv *) {
  return nullptr;
}
