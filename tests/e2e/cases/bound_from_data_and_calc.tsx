! @BND takes its bounds from values given in DATA (U) and computed in CALC (W) as it takes
! numbers: X(1) <= 3, X(2) <= 4 and 1 <= Y <= 2, so the maximum is 3 + 4 + 2 = 9. A decision
! variable as a bound stays an improper use (71).
MODEL:
SETS:
S /1..2/: X, U;
ENDSETS
DATA:
U = 3 4;
ENDDATA
CALC:
W = 2;
ENDCALC
MAX = @SUM( S( I): X( I)) + Y;
@FOR( S( I): @BND( 0, X( I), U( I)));
@BND( W - 1, Y, W);
END
GO
MODEL:
MAX = X;
Z <= 5;
@BND( 0, X, Z);
END
GO
QUIT
