! DEBUG on models it cannot or need not explain, and on the ones it can besides the infeasible
! linear model: no model, an optimal model, an unbounded integer model (refused), an unbounded
! continuous model (the variables of the ray), an infeasible integer model (ATMOST and ALSO each
! rule out x = 1, so ATMOST is necessary only, and the note names the integrality requirements),
! and the CALC statement, which solves its submodel first.
DEBUG
MODEL:
MAX = X + Y;
[CAP] X + Y <= 4;
END
DEBUG
MODEL:
MAX = X + Y;
[LINK] X - Y <= 1;
@GIN(X);
END
DEBUG
MODEL:
MAX = X + Y;
[LINK] X - Y <= 1;
END
DEBUG
MODEL:
MIN = X;
[ATLEAST] 2 * X >= 1;
[ATMOST] 2 * X <= 1;
[ALSO] 4 * X <= 3;
@GIN(X);
END
DEBUG
MODEL:
SUBMODEL PLAN:
MIN = X;
[LOW] X >= 3;
[HIGH] X <= 2;
ENDSUBMODEL
CALC:
@DEBUG(PLAN);
ENDCALC
END
GO
QUIT
