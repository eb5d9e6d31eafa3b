// The last stage of the quadratic sub-problem: the sub-model made from the work, with the
// model's settings, its cone groups turned into cones when the model is a cone model, binary
// formulations of the model's semicontinuous variables and sets, and everything loaded.
//
// A cone member stands for a square of the model's convention (a term (x, x, v) is v/2 x^2): in
// a rotated group a member z = sqrt(|v|/2) x, so that t >= sum z^2 is the group's quadratic
// part; a member scaled from x gets x's bounds scaled alike. The epigraph column t of a rotated
// group is bounded by the group's largest value over the columns' bounds.
#ifndef GLOBAL_GOPQSUB_ASSEMBLE_H
#define GLOBAL_GOPQSUB_ASSEMBLE_H

struct QsubWork;
struct SolverModel;

// Creates the sub-model in *sub and loads it. Returns 0; 2001 when it cannot be created (*sub
// stays NULL) or the work cannot grow; or a loader's code, with the sub-model in *sub for the
// caller to delete.
int gopqsub_build_submodel(QsubWork *work, SolverModel **sub);

#endif  // GLOBAL_GOPQSUB_ASSEMBLE_H
