! A model whose entry has no END: the end of the script ends it.
MODEL:
  MIN = X;
