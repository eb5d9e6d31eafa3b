! A model whose constraints contradict each other: the summary says so, and the report
! shows where the solver stopped, with the warning that it is no solution.
! (SET LINEAR 1 generates the model as a linear program, which the simplex solves exactly.)
SET LINEAR 1
MODEL:
[COST] MIN = X + Y;
[AT_MOST] X + Y <= 1;
[AT_LEAST] X + Y >= 2;
END
GO
QUIT
