// Under the leak checker: the ODBC drivers keep memory from each connection that they never
// free (a bare connect and disconnect in C shows it too), and they are unloaded by the time the
// checker runs. Those leaks are set aside by the driver manager's connect calls in their
// allocation stacks, which only the full unwinder finds. Without the sanitizers these hooks
// are never called.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
  return "leak:SQLConnect\nleak:SQLDriverConnect\n";
}

extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
