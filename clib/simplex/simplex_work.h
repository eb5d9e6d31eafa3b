// The simplex work record a model keeps between solves for warm starts. Its layout belongs to
// the simplex; the model only holds it and releases it.
#ifndef SIMPLEX_SIMPLEX_WORK_H
#define SIMPLEX_SIMPLEX_WORK_H

struct SimplexWork;

// Frees the record with everything it holds. Does nothing for NULL.
void simplex_free_work(SimplexWork *work);

#endif
