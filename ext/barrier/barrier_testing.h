// A switch for tests: makes the layer behave as on a machine where it cannot run, so that the
// paths of a caller that must cope without the barrier library can be exercised.
#ifndef EXT_BARRIER_BARRIER_TESTING_H
#define EXT_BARRIER_BARRIER_TESTING_H

// With `available` false, BRT_makeenv refuses with BRT_RES_ERR_LICENSE until it is set true
// again. The layer starts available.
void barrier_set_available(bool available);

#endif
