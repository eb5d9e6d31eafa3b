! The global solver on three small models: two distances to a point beyond a line, a small
! mixed-integer model with a square, and the six-hump camel function, each proved globally
! optimal at its published objective.
SET GLOBAL 1
MODEL:
MIN = @ABS(X - 1) + @ABS(Y - 2);
X + Y >= 5;
@FREE(X); @FREE(Y);
END
GO
MODEL:
MIN = 2 * X + Y;
X^2 + Y >= 1.25;
X + Y <= 1.6;
X <= 1.6;
@BIN(Y);
END
GO
MODEL:
MIN = 4 * X^2 - 2.1 * X^4 + X^6 / 3 + X * Y - 4 * Y^2 + 4 * Y^4;
@BND(-3, X, 3); @BND(-2, Y, 2);
END
GO
QUIT
