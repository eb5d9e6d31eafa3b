! The maximum flow from node 1 to node 9 of a network of 14 arcs (GLPK example maxflow.mod): flow
! is kept at every node and each arc carries at most its capacity. glpsol finds 29.
SET TERSEO 2
MODEL:
SETS:
V / 1..9 /;
E(V, V) / 1,2 1,4 2,3 2,4 3,5 3,8 4,5 5,2 5,6 5,7 6,7 6,8 7,9 8,9 /: A, X;
ENDSETS
DATA:
A = 14 23 10 9 12 18 26 11 25 4 7 8 15 20;
ENDDATA
[OBJ] MAX = FLOW;
@FOR(V(I): @SUM(E(J, I): X(J, I)) + @IF(I #EQ# 1, FLOW, 0) =
           @SUM(E(I, J): X(I, J)) + @IF(I #EQ# 9, FLOW, 0));
@FOR(E(I, J): @BND(0, X(I, J), A(I, J)));
CALC:
@SOLVE();
@WRITE('Maximum flow ', OBJ, @NEWLINE(1));
ENDCALC
END
GO
QUIT
