! Integer models that end unbounded or infeasible with no integer point: the objective row of the
! report shows 0 like the other rows the solve gave no value for, not an unread marker.
MODEL:
MAX = X + Y;
X - Y <= 1;
@GIN(X); @GIN(Y);
END
GO
MODEL:
MAX = X + Y;
X + Y <= 1;
X + Y >= 2;
@GIN(X); @GIN(Y);
END
GO
QUIT
