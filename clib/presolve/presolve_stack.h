// The presolve record a model keeps after a presolved solve, so that solutions can be mapped
// back and start points forward. Its layout belongs to the presolve.
#ifndef PRESOLVE_PRESOLVE_STACK_H
#define PRESOLVE_PRESOLVE_STACK_H

struct PresolveStack;

// Frees every array of the stack and clears it; the caller frees the record itself.
void mippresl_free_stack(PresolveStack *stack);

#endif
