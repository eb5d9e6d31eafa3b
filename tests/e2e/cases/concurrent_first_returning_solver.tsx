! GO with LCORES 2 on a linear model: two copies of the model are solved at once, each by the
! primal simplex of its core, and the line after the solve names the method of the copy that
! returned first (both cores run the same method, so the name does not depend on which won).
SET LCORES 2
SET LCORE1 1
SET LCORE2 1
MODEL:
MAX = 3 * X + 2 * Y;
X + Y <= 4;
X + 3 * Y <= 7;
X <= 3;
END
GO
QUIT
