! A travelling salesman tour of 11 cities (Miller-Tucker-Zemlin): the 110 arcs are the members
! of a derived set given in DATA; the shortest tour in city-block distance is 142, as glpsol finds.
SET TERSEO 2
MODEL:
SETS:
C / 1..11 /: XC, YC, U;
A(C, C): X;
ENDSETS
DATA:
XC = 20 9 25 41 3 4 34 6 23 37 3;
YC = 32 13 2 5 27 26 4 15 5 35 27;
A =
1 2, 1 3, 1 4, 1 5, 1 6, 1 7, 1 8, 1 9, 1 10, 1 11
2 1, 2 3, 2 4, 2 5, 2 6, 2 7, 2 8, 2 9, 2 10, 2 11
3 1, 3 2, 3 4, 3 5, 3 6, 3 7, 3 8, 3 9, 3 10, 3 11
4 1, 4 2, 4 3, 4 5, 4 6, 4 7, 4 8, 4 9, 4 10, 4 11
5 1, 5 2, 5 3, 5 4, 5 6, 5 7, 5 8, 5 9, 5 10, 5 11
6 1, 6 2, 6 3, 6 4, 6 5, 6 7, 6 8, 6 9, 6 10, 6 11
7 1, 7 2, 7 3, 7 4, 7 5, 7 6, 7 8, 7 9, 7 10, 7 11
8 1, 8 2, 8 3, 8 4, 8 5, 8 6, 8 7, 8 9, 8 10, 8 11
9 1, 9 2, 9 3, 9 4, 9 5, 9 6, 9 7, 9 8, 9 10, 9 11
10 1, 10 2, 10 3, 10 4, 10 5, 10 6, 10 7, 10 8, 10 9, 10 11
11 1, 11 2, 11 3, 11 4, 11 5, 11 6, 11 7, 11 8, 11 9, 11 10;
ENDDATA
MIN = LENGTH;
LENGTH = @SUM(A(I, J): (@ABS(XC(I) - XC(J)) + @ABS(YC(I) - YC(J))) * X(I, J));
@FOR(C(I): @SUM(A(I, J): X(I, J)) = 1);
@FOR(C(J): @SUM(A(I, J): X(I, J)) = 1);
@FOR(A(I, J) | J #GT# 1: U(I) - U(J) + 11 * X(I, J) <= 10);
@FOR(A(I, J): @BIN(X(I, J)));
@FOR(C(I): @BND(0, U(I), 10));
CALC:
@SOLVE();
@WRITE('Tour length ', @FLOOR(LENGTH + 0.5), ' over ', @SIZE(A), ' arcs', @NEWLINE(1));
ENDCALC
END
GO
QUIT
