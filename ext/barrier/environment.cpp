// Environments of the interior-point layer: creation, initialisation, exit routine and output
// stream links.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "ext/barrier/barrier_internal.h"
#include "ext/barrier/barrier_testing.h"

namespace barrier {

void *allocate(const Allocator &alloc, size_t size) {
  if (alloc.usrmalloc && alloc.usrfree) return alloc.usrmalloc(alloc.usrptr, size);
  return std::malloc(size);
}

void release(const Allocator &alloc, void *block) {
  if (!block) return;
  if (alloc.usrmalloc && alloc.usrfree)
    alloc.usrfree(alloc.usrptr, block);
  else
    std::free(block);
}

namespace {
std::atomic<bool> layer_available{true};
}  // namespace

}  // namespace barrier

void barrier_set_available(bool available) {
  barrier::layer_available = available;
}

MSKrescodee MSK_makeenv(MSKenv_t *env, void *usrptr, MSKmallocfunc usrmalloc, MSKfreefunc usrfree,
                        const char * /*dbgfile*/) {
  if (!env) return MSK_RES_ERR_NULL_POINTER;
  *env = nullptr;
  if (!barrier::layer_available) return MSK_RES_ERR_LICENSE;
  barrier::Allocator alloc{usrptr, usrmalloc, usrfree};
  auto *made = static_cast<MskEnvironment *>(barrier::allocate(alloc, sizeof(MskEnvironment)));
  if (!made) return MSK_RES_ERR_SPACE;
  std::memset(made, 0, sizeof *made);
  made->alloc = alloc;
  *env = made;
  return MSK_RES_OK;
}

MSKrescodee MSK_initenv(MSKenv_t env) {
  if (!env) return MSK_RES_ERR_NULL_ENV;
  env->initialised = true;
  return MSK_RES_OK;
}

MSKrescodee MSK_deleteenv(MSKenv_t *env) {
  if (!env || !*env) return MSK_RES_OK;
  barrier::Allocator alloc = (*env)->alloc;
  barrier::release(alloc, *env);
  *env = nullptr;
  return MSK_RES_OK;
}

MSKrescodee MSK_putexitfunc(MSKenv_t env, MSKexitfunc exitfunc, void *handle) {
  if (!env) return MSK_RES_ERR_NULL_ENV;
  env->exit_func = exitfunc;
  env->exit_handle = exitfunc ? handle : nullptr;
  return MSK_RES_OK;
}

MSKrescodee MSK_linkfunctoenvstream(MSKenv_t env, int whichstream, void *handle,
                                    MSKstreamfunc func) {
  if (!env) return MSK_RES_ERR_NULL_ENV;
  if (whichstream < 0 || whichstream >= barrier::kNumStreams) return MSK_RES_ERR_STREAM;
  env->streams[whichstream] = {func, func ? handle : nullptr};
  return MSK_RES_OK;
}
