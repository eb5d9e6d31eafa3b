// The installed host callback table, and the callbacks that both engine builds forward to it the
// same way (status and progress display, interrupt polling, pointers, message boxes, the
// callable library's script input and error callback), with the stability relay.
//
// A slot the host left null behaves as a host that does nothing: display calls are skipped,
// the interrupt poll reports no interrupt, pointer transfers fail, the script input ends.
#include "engine/core/host_callbacks.h"
#include "engine/core/host_unit.h"

namespace {

HOSTCALLBACKS g_host{};

}  // namespace

void SETHOSTCALLBACKS(const HOSTCALLBACKS *table) {
  g_host = table ? *table : HOSTCALLBACKS{};
}

const HOSTCALLBACKS &hostCallbacks() {
  return g_host;
}

int32_t STATUPD(void **ctx, const int32_t *code, const int32_t *value) {
  return g_host.STATUPD ? g_host.STATUPD(ctx, code, value) : 1;
}

int32_t NWATSUPC(void **ctx, int32_t *progress_int, double *progress_dbl) {
  return g_host.NWATSUPC ? g_host.NWATSUPC(ctx, progress_int, progress_dbl) : 0;
}

int32_t WATSUPGEN(void **ctx, int32_t *progress_int, double *progress_dbl) {
  return g_host.WATSUPGEN ? g_host.WATSUPGEN(ctx, progress_int, progress_dbl) : 0;
}

int32_t USERINTERRUPT(void **ctx, int32_t *flag) {
  if (!g_host.USERINTERRUPT) {
    *flag = 0;
    return 0;
  }
  return g_host.USERINTERRUPT(ctx, flag);
}

int32_t WINDOZ() {
  return g_host.WINDOZ ? g_host.WINDOZ() : 1;
}

int32_t GETPTRVALS(void **ctx, const int32_t *pointer, const int32_t *count, double *values) {
  return g_host.GETPTRVALS ? g_host.GETPTRVALS(ctx, pointer, count, values) : 1;
}

int32_t PUTPTRVALS(void **ctx, const int32_t *pointer, const int32_t *count, const double *values) {
  return g_host.PUTPTRVALS ? g_host.PUTPTRVALS(ctx, pointer, count, values) : 1;
}

int32_t SIGBOXF(const char *text, const int32_t *length) {
  return g_host.SIGBOXF ? g_host.SIGBOXF(text, *length) : 1;
}

int32_t GETCALLINPUT(void **ctx, char *buffer, int32_t *length) {
  if (!g_host.GETCALLINPUT) {
    *length = 0;
    return 0;
  }
  return g_host.GETCALLINPUT(ctx, buffer, length);
}

int32_t SIGERROR(void **ctx, const int32_t *code, const char *text) {
  return g_host.SIGERROR ? g_host.SIGERROR(ctx, code, text) : 0;
}

void SETSTABLEFLAG(TPOTYPE *tpo, const int32_t *flag) {
  tpo->STABLEFLAG = *flag;
  const int32_t complement = ~*flag;
  SETTARPOSTABILITYFLAG(&complement);
}
