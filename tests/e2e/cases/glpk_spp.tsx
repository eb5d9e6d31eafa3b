! The shortest path from node 1 to node 6 of a graph of 15 edges, some lengths allowed to be of
! any sign (GLPK example spp.mod): one unit of flow from the source to the sink. glpsol finds 20,
! the path 1 - 2 - 4 - 8 - 6.
SET TERSEO 2
MODEL:
SETS:
V / 1..8 /;
E(V, V) / 1,2 1,4 1,7 2,4 3,2 3,4 3,5 3,6 4,5 4,8 5,8 6,5 7,4 8,6 8,7 /: C, X;
ENDSETS
DATA:
C = 1 8 6 2 14 10 6 19 8 13 12 7 5 4 10;
ENDDATA
[Z] MIN = @SUM(E: C * X);
@FOR(V(I): @SUM(E(J, I): X(J, I)) + @IF(I #EQ# 1, 1, 0) =
           @SUM(E(I, J): X(I, J)) + @IF(I #EQ# 6, 1, 0));
CALC:
@SOLVE();
@WRITE('Length ', Z, @NEWLINE(1));
@FOR(E(I, J) | X(I, J) #GT# 0.5: @WRITE(I, '-', J, ' '));
@WRITE(@NEWLINE(1));
ENDCALC
END
GO
QUIT
