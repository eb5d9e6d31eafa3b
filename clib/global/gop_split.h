// The split of a box of the global branch and bound into children along one variable, the key
// that orders the children's points, and the update of the global floor. Every split gives
// children whose union is the parent's range of the variable and which overlap at most at their
// ends: a child that left out part of the range would let the search miss a global optimum in
// it and still claim to have proved one.
#ifndef GLOBAL_GOP_SPLIT_H
#define GLOBAL_GOP_SPLIT_H

struct GopBoxList;
struct SolverModel;

// Splits the box in slot 0 of `box` along variable `var` and appends the children to `list`
// (each with its point snapped into it). `type` 0 takes the split point from `point_mode` and p
// (the box point's coordinate); 1 splits at x; 2 to 5 cut around the point of interest x with
// bands of `width` (and `delta_tol` for type 5). With `keyed` set, each child's point is copied
// into `work` and its point key becomes the child's ptinf. The holder gets its bounds, ptval and
// kind back, and p at var. Returns 0, or 2001 from an append (the children appended so far stay in
// the list).
int gopbbman_split_box(GopBoxList *list, GopBoxList *box, int var, int type, double x,
                       int point_mode, double width, double flt_tol, double delta_tol,
                       SolverModel *om, SolverModel *am, int keyed, double *work,
                       const GopBoxList *root, const int *flags, double p);
// The infeasibility key of a point: the violations of om's rows and of the rows am added beyond
// them, combined as a Euclidean norm, scaled up for each flagged variable by how much of the
// root box's width the model's bounds have cut away. Stored in *out when given.
double gopbbman_point_key(SolverModel *om, SolverModel *am, const GopBoxList *root,
                          const int *flags, const double *point, double *out);
// Raises *floor to the smallest floor of the current box and the open boxes, if that is higher.
void gopbbman_update_floor(const GopBoxList *list, const GopBoxList *curr_box, double *floor);

#endif
