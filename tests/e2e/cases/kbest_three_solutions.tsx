! GO with KBESTS 3 on a model of binaries: the three best assignments are solved for in turn,
! each with its summary ({X} with objective 1, {Y} with 2, {X, Y} with 3), and no solution
! report follows the run. The status line names the next best solve before each re-solve.
SET KBESTS 3
MODEL:
MIN = X + 2 * Y + 4 * Z;
X + Y + Z >= 1;
@BIN(X); @BIN(Y); @BIN(Z);
END
GO
QUIT
