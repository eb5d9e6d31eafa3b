// Reports of the error path (core/error_path.h) to the diagnostic sink.
#include "core/error_path.h"

#include <exception>
#include <new>

#include "core/diag_output.h"

void zk_call_failed(int code, const char *file, int line) {
  diag_printf("%s:%d: error %d\n", file, line, code);
}

int zk_exception_code() noexcept {
  try {
    // Rethrowing the exception in flight lets the handlers below sort it by type; with none in
    // flight, this statement ends the program through std::terminate.
    throw;
  } catch (const std::bad_alloc &) {
    // std::bad_alloc derives from std::exception, so its handler has to stand first.
    diag_printf("out of memory: std::bad_alloc caught at the C interface\n");
    return ZKERR_OUT_OF_MEMORY;
  } catch (const std::exception &e) {
    diag_printf("internal error: exception caught at the C interface: %s\n", e.what());
    return ZKERR_INTERNAL_ERROR;
  } catch (...) {
    diag_printf("internal error: unknown exception caught at the C interface\n");
    return ZKERR_INTERNAL_ERROR;
  }
}
