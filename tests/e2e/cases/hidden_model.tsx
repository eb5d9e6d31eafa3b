! A hidden model: its password is never echoed, its lines are never shown, and its hidden file
! reads back only with the password.
BAT
MODEL:
  MAX = 20 * A + 30 * C;
  A <= 60;
  C <= 50;
  A + 2 * C <= 120;
  @GIN(A); @GIN(C);
END
HIDE Tiger 7
Tiger 7
LOOK ALL
BAT
SAVE hidden_model.mod
MODEL:
END
TAKE hidden_model.mod
tiger 7
TAKE hidden_model.mod
Tiger 7
LOOK ALL
HIDE Tiger 7
LOOK 1
QUIT
