! An integer model solved by GO: its report shows the reduced costs and dual prices of the LP
! with the integer variable fixed at the solution (X = 3 leaves DEMAND and BALANCE binding).
MODEL:
MIN = 2.8 * X + 2 * Y + 4 * Z;
[DEMAND] X + Y + Z >= 4.5;
[BALANCE] Y - Z <= 1;
@GIN(X);
@BND(0, X, 10);
@BND(0, Y, 10);
@BND(0, Z, 10);
END
GO
QUIT
