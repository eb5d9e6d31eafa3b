! DEBUG on an integer model whose equation has no integer point at all (2X + 4Y is even). Once
! the search frees the bounds of both X and Y, branch and bound walks their unbounded range, so
! that test's solve runs out of its own time and keeps the bound it tested: the set shown is the
! equation with the lower bound of Y, and DEBUG ends.
MODEL:
2*X + 4*Y = 1;
X + Y <= 10;
@GIN(X); @GIN(Y);
END
DEBUG
QUIT
