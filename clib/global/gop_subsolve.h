// The sub-solves of the global branch and bound: one solve of a working model on behalf of the
// input model, by the library's internal entries and on a solve request, so that the user's
// parameters are never written. Each lends the sub-model the global solution record it should
// keep current (the entry model's, or the parent's for a nested global solve) and takes it
// back after the solve, so that deleting the sub-model never frees the lent record.
#ifndef GLOBAL_GOP_SUBSOLVE_H
#define GLOBAL_GOP_SUBSOLVE_H

struct MipModelEdits;
struct SolveRequest;
struct SolverModel;

// Lends `owner`'s global solution record to `sub` for one solve (sub's own is freed first) and
// takes it back on every path: a solve that remade the record leaves the new one with its owner.
// A NULL owner lends nothing.
class LentGopSolution {
 public:
  LentGopSolution(SolverModel *sub, SolverModel *owner);
  ~LentGopSolution();
  LentGopSolution(const LentGopSolution &) = delete;
  LentGopSolution &operator=(const LentGopSolution &) = delete;

 private:
  SolverModel *sub_;
  SolverModel *owner_;
};

// The continuous or nonlinear solve (ZKoptimize's work) of `sub` as `request` asks. *status
// (when given) receives the LpSolution's model status. Returns the solve's code.
int gopsub_zkoptimize(SolverModel *sub, const SolveRequest &request, int *status,
                      SolverModel *parent);
// The integer solve of `sub` with the exported layer's `edits`, its iteration and LU counts
// cleared first. A nonlinear sub-model interrupted (2023) goes on (0) unless the user's callback
// on the entry model asks to stop as well. Returns the solve's code.
int gopsub_zksolvemip(SolverModel *sub, const MipModelEdits &edits, int *status,
                      SolverModel *parent);
// A nested run of the global branch and bound on `sub` with `parent`'s global solution record
// lent (parent may be NULL: nothing lent); its integer solves use `edits`. *status (may be NULL)
// receives the run's status. Returns the run's code.
int gopsub_zksolvegop(SolverModel *sub, const MipModelEdits &edits, int *status,
                      SolverModel *parent);

// The progress routine installed on the relaxation's MIP solve (user data: the parent model):
// at location 5 the MIP's best bound becomes the parent's global bound, and the user's callback
// of the parent runs on the sub-model. 2023 when the user asks to stop, else 0.
int gopbbman_speedy_mip_callback(SolverModel *sub, int location, void *parent);

#endif
