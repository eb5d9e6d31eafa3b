! A model whose entry has no END: the end of the script ends it, and the user is told.
MODEL:
  MIN = X;
