! The generalized assignment problem c515-1 (GLPK example gap.mod): fifteen jobs go to five
! agents, each job to one agent and no agent beyond its capacity. glpsol finds the least cost 261.
SET TERSEO 2
MODEL:
SETS:
AGENTS / 1..5 /: B;
JOBS / 1..15 /;
PAIRS(AGENTS, JOBS): A, C, X;
ENDSETS
DATA:
A =  8 15 14 23  8 16  8 25  9 17 25 15 10  8 24
    15  7 23 22 11 11 12 10 17 16  7 16 10 18 22
    21 20  6 22 24 10 24  9 21 14 11 14 11 19 16
    20 11  8 14  9  5  6 19 19  7  6  6 13  9 18
     8 13 13 13 10 20 25 16 16 17 10 10  5 12 23;
B = 36 34 38 27 33;
C = 17 21 22 18 24 15 20 18 19 18 16 22 24 24 16
    23 16 21 16 17 16 19 25 18 21 17 15 25 17 24
    16 20 16 25 24 16 17 19 19 18 20 16 17 21 24
    19 19 22 22 20 16 19 17 21 19 25 23 25 25 25
    18 19 15 15 21 25 16 16 23 15 22 17 19 22 24;
ENDDATA
[COST] MIN = @SUM(PAIRS: C * X);
@FOR(JOBS(J): @SUM(AGENTS(I): X(I, J)) = 1);
@FOR(AGENTS(I): @SUM(JOBS(J): A(I, J) * X(I, J)) <= B(I));
@FOR(PAIRS: @BIN(X));
CALC:
@SOLVE();
@WRITE('Cost ', COST, @NEWLINE(1));
ENDCALC
END
GO
QUIT
