// Opening shared objects with the POSIX dynamic loader (see shared_object.h).
#include "platform/shared_object.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <utility>

namespace {

// The loader's last error text; a fallback when it has none.
std::string loader_error() {
  const char *text = dlerror();
  return text ? text : "unknown error of the dynamic loader";
}

}  // namespace

SharedObject::SharedObject(std::vector<std::string> candidates)
    : candidates_(std::move(candidates)) {}

void SharedObject::open() {
  for (const std::string &candidate : candidates_) {
    // RTLD_LOCAL: the object's symbols serve only the pointers fetched from it and never
    // replace those of the process.
    handle_ = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) {
      error_.clear();
      return;
    }
    if (!error_.empty()) error_ += "; ";
    error_ += loader_error();
  }
  if (candidates_.empty()) error_ = "no shared object to open";
}

void *SharedObject::handle() {
  std::call_once(once_, [this] { open(); });
  return handle_;
}

const std::string &SharedObject::error() {
  handle();
  return error_;
}

void *SharedObject::symbol(const char *name, std::string *reason) {
  if (!handle()) {
    *reason = error_;
    return nullptr;
  }
  // dlerror's state is per thread: cleared first, so that the text read after a failed lookup
  // is this lookup's.
  dlerror();
  void *address = dlsym(handle_, name);
  if (!address) *reason = loader_error();
  return address;
}

std::string shared_object_folder(const void *address) {
  Dl_info info{};
  link_map *map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) == 0 || !map)
    return {};
  // The program itself has an empty name in the loader's list (dladdr would give argv[0],
  // relative to a folder the process may have left): the kernel knows its path.
  char path[PATH_MAX];
  if (map->l_name && map->l_name[0]) {
    if (!realpath(map->l_name, path)) return {};
  } else {
    const ssize_t len = readlink("/proc/self/exe", path, sizeof path - 1);
    if (len <= 0) return {};
    path[len] = '\0';
  }
  const std::string file = path;
  const size_t cut = file.rfind('/');
  if (cut == std::string::npos) return {};
  return file.substr(0, cut);
}
