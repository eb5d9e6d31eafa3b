// The one error path of the library: ZK_CALL passes a failed call's code upward, and
// zk_boundary turns every exception escaping an exported function's body into a code, so that
// errors cross the C interface only as values.
//
// In debug builds each failure ZK_CALL passes on is reported with file and line through the
// diagnostic sink (core/diag_output.h), so the origin of a code can be traced without a debugger;
// release builds only pass the code on.
#ifndef CORE_ERROR_PATH_H
#define CORE_ERROR_PATH_H

#include <type_traits>

#include "zunka.h"

// Reports a failed call (code, file, line) to the diagnostic sink.
void zk_call_failed(int code, const char *file, int line);

// Evaluates `expr`, an error code, and returns it from the calling function when it is not 0.
#ifdef NDEBUG
#define ZK_CALL(expr)                         \
  do {                                        \
    const int zk_call_rc_ = (expr);           \
    if (zk_call_rc_ != 0) return zk_call_rc_; \
  } while (0)
#else
#define ZK_CALL(expr)                                  \
  do {                                                 \
    const int zk_call_rc_ = (expr);                    \
    if (zk_call_rc_ != 0) {                            \
      zk_call_failed(zk_call_rc_, __FILE__, __LINE__); \
      return zk_call_rc_;                              \
    }                                                  \
  } while (0)
#endif

// The code of the exception being handled: 2001 for std::bad_alloc, 2015 for any other. The
// reason (the exception's text where it has one) goes to the diagnostic sink. Call only inside a
// catch handler.
int zk_exception_code() noexcept;

// Runs an exported function's body and answers what it returns, or the code of any exception
// it throws. A body without a result (an export that returns nothing) has its exception dropped
// after it is reported, as such an export cannot report an error.
template <class Body>
auto zk_boundary(Body &&body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    if constexpr (std::is_void_v<decltype(body())>)
      zk_exception_code();
    else
      return zk_exception_code();
  }
}

// The same for an export that returns a handle and reports its code through `error`: an
// exception gives NULL and its code in *error (when `error` is not NULL).
template <class Body>
auto zk_boundary(int *error, Body &&body) noexcept -> decltype(body()) {
  static_assert(std::is_pointer_v<decltype(body())>, "a handle-returning body");
  try {
    return body();
  } catch (...) {
    const int code = zk_exception_code();
    if (error) *error = code;
    return nullptr;
  }
}

#endif
