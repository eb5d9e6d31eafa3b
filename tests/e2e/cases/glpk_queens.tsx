! The eight queens problem (GLPK example queens.mod): as many queens as fit on the board with no
! two on one row, column or diagonal. glpsol finds 8.
SET TERSEO 2
MODEL:
SETS:
N / 1..8 /;
BOARD(N, N): X;
ENDSETS
[QUEENS] MAX = @SUM(BOARD: X);
@FOR(N(I): @SUM(N(J): X(I, J)) <= 1);
@FOR(N(J): @SUM(N(I): X(I, J)) <= 1);
@FOR(N(K) | K #LE# 6: @SUM(BOARD(I, J) | I - J #EQ# K: X(I, J)) <= 1);
@FOR(N(K) | K #LE# 6: @SUM(BOARD(I, J) | J - I #EQ# K: X(I, J)) <= 1);
@SUM(BOARD(I, J) | I #EQ# J: X(I, J)) <= 1;
@FOR(N(K) | K #GE# 2: @SUM(BOARD(I, J) | I + J #EQ# K + 1: X(I, J)) <= 1);
@FOR(N(K) | K #LE# 7: @SUM(BOARD(I, J) | I + J #EQ# K + 9: X(I, J)) <= 1);
@FOR(BOARD: @BIN(X));
CALC:
@SOLVE();
@WRITE('Queens ', QUEENS, @NEWLINE(1));
ENDCALC
END
GO
QUIT
