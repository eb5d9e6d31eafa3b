! Hock and Schittkowski's problem 100: the solver ends within its feasibility tolerance on rows
! whose right-hand sides reach 282, so the answer is the local optimum it is (status 8), not a
! feasible point with a warning. The objective is 680.6300573.
SET TERSEO 2
MODEL:
[OBJ] MIN = (X1-10)^2 + 5*(X2-12)^2 + X3^4 + 3*(X4-11)^2 + 10*X5^6 + 7*X6^2 + X7^4 - 4*X6*X7 - 10*X6 - 8*X7;
127 - 2*X1^2 - 3*X2^4 - X3 - 4*X4^2 - 5*X5 >= 0;
282 - 7*X1 - 3*X2 - 10*X3^2 - X4 + X5 >= 0;
196 - 23*X1 - X2^2 - 6*X6^2 + 8*X7 >= 0;
-4*X1^2 - X2^2 + 3*X1*X2 - 2*X3^2 - 5*X6 + 11*X7 >= 0;
@FREE(X1); @FREE(X2); @FREE(X3); @FREE(X4); @FREE(X5); @FREE(X6); @FREE(X7);
INIT: X1 = 1; X2 = 2; X3 = 0; X4 = 4; X5 = 0; X6 = 1; X7 = 1; ENDINIT
CALC:
@SOLVE();
@WRITE(@STATUS(), ' ', @FLOOR(10 * OBJ), @NEWLINE(1));
ENDCALC
END
GO
QUIT
