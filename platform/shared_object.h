// Shared objects opened on first use: the parts of the solver library that stand on a large
// outside library (or on a module of our own built around one) open it the first time they
// need it, so that a process that never takes that route never loads it.
#ifndef PLATFORM_SHARED_OBJECT_H
#define PLATFORM_SHARED_OBJECT_H

#include <mutex>
#include <string>
#include <vector>

// A shared object that is opened by the first call of handle(), from whichever thread makes it,
// and stays loaded for the life of the process (it is never closed, as function pointers taken
// from it may be kept anywhere). Meant to be held in a static.
class SharedObject {
 public:
  // `candidates`: names searched as the dynamic loader searches (an SONAME), or paths; the first
  // one that loads is kept.
  explicit SharedObject(std::vector<std::string> candidates);
  SharedObject(const SharedObject &) = delete;
  SharedObject &operator=(const SharedObject &) = delete;

  // The loader's handle, or null when no candidate loads.
  void *handle();
  // Why handle() is null: each candidate tried with the loader's reason, "; " between them.
  const std::string &error();
  // The address of `name` in the object, or null with the loader's reason in *reason (also when
  // the object did not load).
  void *symbol(const char *name, std::string *reason);
  // The same as a function pointer of type F.
  template <class F>
  F function(const char *name, std::string *reason) {
    return reinterpret_cast<F>(symbol(name, reason));
  }

 private:
  void open();

  std::once_flag once_;
  std::vector<std::string> candidates_;
  void *handle_ = nullptr;
  std::string error_;
};

// The folder of the program or shared object that holds `address` (code or data of it), without
// a trailing '/'; empty when the loader cannot tell.
std::string shared_object_folder(const void *address);

#endif
