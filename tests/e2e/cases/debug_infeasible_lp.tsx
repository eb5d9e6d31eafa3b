! DEBUG on infeasible linear models: the rows and bounds that cause the infeasibility, the
! sufficient ones first. X + Y >= 20 and X + Y >= 18 each conflict with Y <= 5 and X <= 10, so
! the first of them is necessary only; the second model needs both lower bounds; the third has
! two separate conflicts, so no member of the one shown is sufficient and the list starts with the
! necessary rows.
MODEL:
MIN = X + Y;
[NEED20] X + Y >= 20;
[NEED18] X + Y >= 18;
[YCAP] Y + 0 * X <= 5;
@BND(-5, X, 10);
END
DEBUG
SET TERSEO 1
DEBUG
SET TERSEO 0
MODEL:
MIN = X;
[LIMIT] X + Y <= -8;
@BND(-5, X, 10);
END
DEBUG
MODEL:
MIN = X + Y;
[XLOW] X >= 3;
[XHIGH] X <= 2;
[YLOW] Y >= 3;
[YHIGH] Y <= 2;
END
DEBUG
QUIT
