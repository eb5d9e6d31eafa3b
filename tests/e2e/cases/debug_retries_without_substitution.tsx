! DEBUG on a model whose generation stops at a fixed variable it cannot solve for (message 72):
! the debugger generates it once more with the substitution of fixed variables off and goes on
! to the search, which finds the row that no value of X can satisfy. The substitution is on
! again afterwards: the GO after it stops at message 72 again.
MODEL:
MIN = Y;
[ROOT] @EXP(X) = -1;
[R2] Y >= X;
END
DEBUG
GO
QUIT
