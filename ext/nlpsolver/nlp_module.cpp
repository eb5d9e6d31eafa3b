// COI_SOLVE: the solver module (nlp_module.h) opened on the first call and kept.
#include "ext/nlpsolver/nlp_module.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "ext/nlpsolver/control_block.h"
#include "ext/nlpsolver/nlpsolver.h"
#include "platform/shared_object.h"

namespace {

// Where the module is looked for, in order: beside the binary that holds this code (the solver
// library, or a program linked with the static one), then in the folder the build makes it in
// and the folder it is installed into.
std::vector<std::string> module_paths() {
  const std::string here = shared_object_folder(reinterpret_cast<const void *>(&COI_SOLVE));
  std::vector<std::string> paths;
  for (const std::string &folder :
       {here, std::string(ZK_NLP_MODULE_BUILD_DIR), std::string(ZK_NLP_MODULE_INSTALL_DIR)}) {
    const std::string path = folder + "/" ZK_NLP_MODULE_FILE;
    if (!folder.empty() && std::find(paths.begin(), paths.end(), path) == paths.end())
      paths.push_back(path);
  }
  return paths;
}

// Opened by the first call, from whichever thread makes it; kept for the life of the process.
const NlpModuleLink &module() {
  static SharedObject object(module_paths());
  static const NlpModuleLink link(object);
  return link;
}

}  // namespace

NlpModuleLink::NlpModuleLink(SharedObject &module) {
  using Entry = const NlpModuleCalls *(*)();
  std::string reason;
  const Entry entry = module.function<Entry>(ZK_NLP_MODULE_ENTRY, &reason);
  const NlpModuleCalls *table = entry ? entry() : nullptr;
  if (table && table->layout == kNlpModuleLayout) {
    calls = table;
    return;
  }
  if (entry) reason = "the module found was built for another version of the library";
  error = "The nonlinear solver module " ZK_NLP_MODULE_FILE " could not be loaded: " + reason;
}

int nlp_module_solve(const NlpModuleLink &link, int *cv) {
  if (link.calls) return link.calls->solve(cv);
  const ControlBlock control = control_read(cv);
  if (control.marker == kControlMarker) control_send_message(control, link.error, false);
  return COI_ERR_NO_SOLVER;
}

extern "C" int COI_SOLVE(int *cv) {
  if (cv == nullptr) return COI_ERR_DEFINITION;
  try {
    return nlp_module_solve(module(), cv);
  } catch (const std::bad_alloc &) {
    return COI_ERR_MEMORY;
  } catch (...) {
    return COI_ERR_SOLVER;
  }
}
