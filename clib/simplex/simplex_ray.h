// The extreme ray of an unbounded LP (ZKgetExtremeRay, zunka.h), for the library's own callers:
// the export's work without the exported boundary, with its handle check and codes. Each output
// may be NULL.
#ifndef SIMPLEX_SIMPLEX_RAY_H
#define SIMPLEX_SIMPLEX_RAY_H

struct SolverModel;

int simplex_extreme_ray(SolverModel *model, double *row_ray, double *column_ray, double *slope);

#endif
