// Classification of a model's quadratic blocks by the cone form they take, for the passes that
// tighten bounds through them.
#ifndef BARLINK_CONE_ROWS_H
#define BARLINK_CONE_ROWS_H

struct SolverModel;

// Cone form codes of a quadratic block (a block's value is 0.5 x'Qx, its terms (i, j, q)
// standing for q x_i x_j, or 0.5 q x_i^2 when i == j). A row bounded from below is read as its
// negation bounded from above, and a maximised objective as its negation minimised, so that
// every form below describes a convex set:
//   0  no cone form;
//   1  squares only, all with positive coefficients but one: a quadratic cone x'x <= t^2;
//   2  squares only, all with positive coefficients: a sum of squares bounded by the row's
//      linear part (the form the bound passes tighten with);
//   4  squares with positive coefficients and one cross term with a negative coefficient: a
//      rotated cone x'x <= 2 t s;
//   5  one cross term with a negative coefficient and nothing else: a hyperbolic row t s >= c.
// A form whose positive squares differ in the size of their coefficients is given as its
// negative code.
enum ConeForm {
  kConeNone = 0,
  kConeQuadratic = 1,
  kConeSumOfSquares = 2,
  kConeRotated = 4,
  kConeHyperbolic = 5
};

// Gives every quadratic block of the model its form code in qc_block_aux and sets
// qc_cone_state to -1. Once per model: nothing happens while qc_cone_state is already -1 (a
// quadratic load or change sets it back to 0).
void barlink_detect_cone_rows(SolverModel *model);

#endif
