// Environments of the interior-point layer: creation, initialisation, exit routine and output
// stream links.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "ext/barrier/barrier_internal.h"
#include "ext/barrier/barrier_testing.h"

namespace barrier {

// Creates and frees environments through a caller's allocator pair or the C heap, and stores the
// callbacks set on them. The allocator is kept inside the environment it allocated, so deletion
// needs nothing but the handle. Creation also depends on a process-wide atomic switch.
void *allocate(const Allocator &alloc, size_t size) {
  // Both hooks must be set: with usrmalloc alone, this and release() both fall back to the C heap,
  // so a block is never freed by the wrong side.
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

BRTrescodee BRT_makeenv(BRTenv_t *env, void *usrptr, BRTmallocfunc usrmalloc, BRTfreefunc usrfree,
                        const char * /*dbgfile*/) {
  if (!env) return BRT_RES_ERR_NULL_POINTER;
  *env = nullptr;
  // *env is already null here, so after this or a failed allocation BRT_deleteenv is a harmless
  // no-op.
  if (!barrier::layer_available) return BRT_RES_ERR_LICENSE;
  barrier::Allocator alloc{usrptr, usrmalloc, usrfree};
  auto *made = static_cast<BrtEnvironment *>(barrier::allocate(alloc, sizeof(BrtEnvironment)));
  if (!made) return BRT_RES_ERR_SPACE;
  // Must precede storing the allocator, which it would otherwise wipe.
  std::memset(made, 0, sizeof *made);
  made->alloc = alloc;
  *env = made;
  return BRT_RES_OK;
}

BRTrescodee BRT_initenv(BRTenv_t env) {
  if (!env) return BRT_RES_ERR_NULL_ENV;
  env->initialised = true;
  return BRT_RES_OK;
}

BRTrescodee BRT_deleteenv(BRTenv_t *env) {
  if (!env || !*env) return BRT_RES_OK;
  // Copied out first, since the original lies in the block being freed.
  barrier::Allocator alloc = (*env)->alloc;
  barrier::release(alloc, *env);
  *env = nullptr;
  return BRT_RES_OK;
}

BRTrescodee BRT_putexitfunc(BRTenv_t env, BRTexitfunc exitfunc, void *handle) {
  if (!env) return BRT_RES_ERR_NULL_ENV;
  env->exit_func = exitfunc;
  env->exit_handle = exitfunc ? handle : nullptr;
  return BRT_RES_OK;
}

BRTrescodee BRT_linkfunctoenvstream(BRTenv_t env, int whichstream, void *handle,
                                    BRTstreamfunc func) {
  if (!env) return BRT_RES_ERR_NULL_ENV;
  if (whichstream < 0 || whichstream >= barrier::kNumStreams) return BRT_RES_ERR_STREAM;
  // A null func unlinks the stream and drops its handle too.
  env->streams[whichstream] = {func, func ? handle : nullptr};
  return BRT_RES_OK;
}
