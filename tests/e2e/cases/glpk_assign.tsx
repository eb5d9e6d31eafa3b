! The assignment problem of eight agents and eight tasks (GLPK example assign.mod, data from
! Christofides): each agent does at most one task and each task is done once. glpsol finds the
! least cost 76; the matrix is totally unimodular, so the variables need not be declared binary.
SET TERSEO 2
MODEL:
SETS:
AGENTS / 1..8 /;
TASKS / 1..8 /;
PAIRS(AGENTS, TASKS): C, X;
ENDSETS
DATA:
C = 13 21 20 12  8 26 22 11
    12 36 25 41 40 11  4  8
    35 32 13 36 26 21 13 37
    34 54  7  8 12 22 11 40
    21  6 45 18 24 34 12 48
    42 19 39 15 14 16 28 46
    16 34 38  3 34 40 22 24
    26 20  5 17 45 31 37 43;
ENDDATA
[COST] MIN = @SUM(PAIRS: C * X);
@FOR(AGENTS(I): @SUM(TASKS(J): X(I, J)) <= 1);
@FOR(TASKS(J): @SUM(AGENTS(I): X(I, J)) = 1);
CALC:
@SOLVE();
@WRITE('Cost ', COST, @NEWLINE(1));
@FOR(AGENTS(I): @WRITE(I, '-', @SUM(TASKS(J): J * X(I, J)), ' '));
@WRITE(@NEWLINE(1));
ENDCALC
END
GO
QUIT
