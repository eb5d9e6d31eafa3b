// Records behind the layer's environment and task handles, shared by its source files.
#ifndef EXT_BARRIER_BARRIER_INTERNAL_H
#define EXT_BARRIER_BARRIER_INTERNAL_H

#include "ext/barrier/barrier.h"

namespace barrier {

constexpr int kNumStreams = 4;

struct StreamLink {
  BRTstreamfunc func;
  void *handle;
};

// Where an environment's records come from: the caller's allocator or the C heap.
struct Allocator {
  void *usrptr;
  BRTmallocfunc usrmalloc;
  BRTfreefunc usrfree;
};

void *allocate(const Allocator &alloc, size_t size);
void release(const Allocator &alloc, void *block);

// The double parameters of a task, by position in the layer's parameter table.
constexpr int kNumDouParams = 16;

// Position of the named double parameter in the table, or -1.
int dou_param_index(const char *name);
// Default value of the parameter at that position.
double dou_param_default(int index);

}  // namespace barrier

struct BrtEnvironment {
  barrier::Allocator alloc;
  bool initialised;
  BRTexitfunc exit_func;
  void *exit_handle;
  barrier::StreamLink streams[barrier::kNumStreams];
};

struct BrtTask {
  barrier::Allocator alloc;  // copied from the environment, so a task outlives it safely
  int max_num_con;
  int max_num_var;
  double dou_params[barrier::kNumDouParams];
};

#endif
