// The objective bounds of one branch-and-bound solve: the best bound of the open tree, the
// limits that prune against it, the parent's bound of a sub-MIP, and the objective structure
// (step, grid, lattice) used to round node bounds. The tree bounds own it.
//
// Senses: best_bound and the limits are in the internal minimising sense.
#ifndef MIP_BOUND_STATE_H
#define MIP_BOUND_STATE_H

struct BnbBoundState {
  double best_bound = -1e30;
  double bound_limit = 1e30;
  double tree_bound_limit = 1e30;
  double parent_bound = -1e30;

  // Objective structure used to round node bounds.
  double obj_step = 0;
  double obj_grid = 0;
  int obj_lattice = 0;
  double obj_lattice_steps[2] = {0, 0};
  double obj_lattice_const = 0;
};

#endif
