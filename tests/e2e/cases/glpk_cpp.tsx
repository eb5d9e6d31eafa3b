! The critical path of building a house (GLPK example cpp.mod): each job starts when the jobs
! before it end, and the project ends when every job has. glpsol finds the shortest duration 46.
SET TERSEO 2
MODEL:
SETS:
JOBS / A B C D E F G H I J K L M /: T, X;
BEFORE(JOBS, JOBS) / B,A C,B D,B E,D F,D G,D H,C H,E H,F H,G I,H J,H K,I L,J M,K M,L /;
ENDSETS
DATA:
T = 3 4 3 10 8 4 6 8 5 5 4 2 4;
ENDDATA
[OBJ] MIN = Z;
@FOR(BEFORE(J, K): X(J) >= X(K) + T(K));
@FOR(JOBS(J): Z >= X(J) + T(J));
CALC:
@SOLVE();
@WRITE('Duration ', OBJ, @NEWLINE(1));
ENDCALC
END
GO
QUIT
