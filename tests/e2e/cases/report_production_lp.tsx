! A production plan that maximises profit: the solution report after GO, the header form
! of one variable, the ranges in which the basis stays optimal, and in terse output the
! report without the model's size.
! (SET LINEAR 1 generates the model as a linear program, which the simplex solves exactly.)
SET LINEAR 1
MODEL:
TITLE Production plan;
[PROFIT] MAX = 20 * A + 30 * C;
[A_LIMIT] A <= 60;
[C_LIMIT] C <= 50;
[LABOR] A + 2 * C <= 120;
END
SET DUALCO 2
GO
SOLU 'Plan of the week' A
RANGE
TERS
SOLU
QUIT
