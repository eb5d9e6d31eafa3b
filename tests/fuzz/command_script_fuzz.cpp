// Any text as a command script through the callable library: every run must end and leave the
// environment deletable. Output goes to /dev/null; files the script names land in the folder the
// fuzzer runs in (scripts/fuzz runs it in a folder of its own).
#include <cstdint>
#include <string>

#include "tarpd.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string script(reinterpret_cast<const char *>(data), size);
  TpoEnv *env = ZKcreateEnvTpo();
  if (!env) fuzz::finding("no environment");
  ZKopenLogFileTpo(env, "/dev/null");
  ZKexecuteScriptTpo(env, script.c_str());
  if (ZKdeleteEnvTpo(env) != 0) fuzz::finding("the environment could not be deleted");
  return 0;
}
