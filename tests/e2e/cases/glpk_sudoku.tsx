! A hard sudoku that makes the search branch (GLPK example sudoku.mod with sudoku.dat): every
! row, column and 3 x 3 box holds each digit once, the givens fixed. The puzzle has one solution,
! the grid glpsol prints; its first row is 1 8 9 5 6 2 7 3 4 and its last 7 5 4 9 3 6 8 1 2.
SET TERSEO 2
MODEL:
SETS:
N / 1..9 /;
CELLS(N, N): GIVEN;
CHOICES(N, N, N): X;
ENDSETS
DATA:
GIVEN = 1 0 0 0 0 0 7 0 0
        0 2 0 0 0 0 5 0 0
        6 0 0 3 8 0 0 0 0
        0 7 8 0 0 0 0 0 0
        0 0 0 6 0 9 0 0 0
        0 0 0 0 0 0 1 4 0
        0 0 0 0 2 5 0 0 9
        0 0 3 0 0 0 0 6 0
        0 0 4 0 0 0 0 0 2;
ENDDATA
MIN = 0;
@FOR(CELLS(I, J) | GIVEN(I, J) #GT# 0: X(I, J, GIVEN(I, J)) = 1);
@FOR(CELLS(I, J): @SUM(N(K): X(I, J, K)) = 1);
@FOR(CELLS(I, K): @SUM(N(J): X(I, J, K)) = 1);
@FOR(CELLS(J, K): @SUM(N(I): X(I, J, K)) = 1);
@FOR(CHOICES(R, C, K) | R #LE# 3 #AND# C #LE# 3:
  @SUM(CELLS(I, J) | @FLOOR((I - 1) / 3) #EQ# R - 1 #AND# @FLOOR((J - 1) / 3) #EQ# C - 1:
    X(I, J, K)) = 1);
@FOR(CHOICES: @BIN(X));
CALC:
@SOLVE();
@FOR(N(I): @FOR(N(J): @WRITE(' ', @FLOOR(@SUM(N(K): K * X(I, J, K)) + 0.5))); @WRITE(@NEWLINE(1)));
ENDCALC
END
GO
QUIT
