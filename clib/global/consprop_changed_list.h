// The work list of bound propagation: signed indices of variables whose defining rows are to be
// revisited (a negative entry asks for conditional mode). The caller keeps the index of the
// last filled slot, -1 when the list is empty.
#ifndef GLOBAL_CONSPROP_CHANGED_LIST_H
#define GLOBAL_CONSPROP_CHANGED_LIST_H

struct ChangedVarList {
  int capacity;
  int *items;  // malloc'ed, owned by the holder of the list
};

// Appends `value` after slot *last, doubling the capacity first when *last + 2 reaches it.
// A null list does nothing. Returns 0 or 2001 (list unchanged).
int consprop_push_changed(ChangedVarList *list, int *last, int value);

#endif
