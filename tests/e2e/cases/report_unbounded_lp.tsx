! A model whose objective grows without limit: the summary says so, and the report shows
! the last point with the warning that it is no solution.
! (SET LINEAR 1 generates the model as a linear program, which the simplex solves exactly.)
SET LINEAR 1
MODEL:
[GAIN] MAX = X + Y;
[SPREAD] X - Y <= 1;
END
GO
QUIT
