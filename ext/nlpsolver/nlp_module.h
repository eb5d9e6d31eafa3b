// The solver module: the work of COI_SOLVE over Ipopt (the files of ipopt/) is built into a
// loadable module of its own, which the layer opens on the first COI_SOLVE, so that a process
// that never solves a nonlinear model never loads Ipopt, MUMPS and what they stand on. The
// module hands the layer one table of routines through its one export.
#ifndef EXT_NLPSOLVER_NLP_MODULE_H
#define EXT_NLPSOLVER_NLP_MODULE_H

#include <string>

class SharedObject;

// The layout of the table below; the layer refuses a module built with another.
constexpr int kNlpModuleLayout = 1;

struct NlpModuleCalls {
  int layout;  // kNlpModuleLayout
  // COI_SOLVE's work on a control vector (not NULL): its answers, no exception let out.
  int (*solve)(int *cv);
};

// The module's export, by this name: its table, which lives as long as the module.
#define ZK_NLP_MODULE_ENTRY "zk_nlp_module_calls"
extern "C" const NlpModuleCalls *zk_nlp_module_calls();

// The module's table from an opened (or unopenable) shared object; when it cannot be had, why.
struct NlpModuleLink {
  explicit NlpModuleLink(SharedObject &module);
  const NlpModuleCalls *calls = nullptr;
  std::string error;  // empty with a table
};

// COI_SOLVE with the module of `link`: its solve, or, when the module is missing, its reason
// passed to MESSAGE (when the vector is initialised and has one) and COI_ERR_NO_SOLVER.
int nlp_module_solve(const NlpModuleLink &link, int *cv);

#endif
