! GO with KBESTS 3 on a model of binaries that has no feasible point: the first solve finds none,
! so nothing is saved and the run ends as a single solve does, with its verdict ("No feasible
! solution found.") and the summary.
SET KBESTS 3
MODEL:
MAX = X + Y;
X + Y >= 3;
@BIN(X); @BIN(Y);
END
GO
QUIT
