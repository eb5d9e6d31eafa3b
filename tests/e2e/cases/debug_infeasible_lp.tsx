! DEBUG on infeasible linear models: the rows and bounds that cause the infeasibility, the
! sufficient ones first. X + Y >= 20 and X + Y >= 18 each conflict with Y <= 5 and X <= 10, so
! the first of them is necessary only; the second model needs both lower bounds.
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
QUIT
