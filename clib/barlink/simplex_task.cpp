// Installation of the barrier library's simplex as an external LP solver. Our barrier layer has
// no simplex to offer yet, so the installation declines and the library's own simplex serves
// every LP.
#include "barlink/simplex_task.h"

#include "zunka.h"

int barlink_install_simplex_task(SolverEnv *) {
  return ZKERR_NOT_SUPPORTED;
}
