! A division by a constant zero in a row has no value: each route reports an arithmetic error on
! the row (86) instead of solving another model. A variable divided by a constant 0, a constant
! 1/0 on the right-hand side, and a term over a variable fixed at 0 (A) all fail; a division
! guarded by a condition that is false (B = 0) is no error.
MODEL:
MIN = X / 0;
X >= 1;
END
GO
MODEL:
MIN = X;
X >= 1 / 0;
END
GO
MODEL:
A = 0;
MIN = X + 1 / A;
X >= 1;
END
GO
MODEL:
DATA:
B = 0;
ENDDATA
MIN = X + @IF( B #GT# 0, X / B, 0);
X >= 1;
END
GO
QUIT
