! A quoted header keeps the case it was typed in; a new model has no solution until it is
! solved, so the report of the old one is not shown for it.
SET LINEAR 1
SET TERSEO 2
MODEL:
[PROFIT] MAX = 20 * A + 30 * C;
[LABOR] A + 2 * C <= 120;
[A_LIMIT] A <= 60;
END
GO
SOLU 'Plan of the Week' A
MODEL:
MIN = X;
X >= 2;
END
SOLU
GO
SOLU
QUIT
