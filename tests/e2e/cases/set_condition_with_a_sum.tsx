! A membership condition that sums over another set: K keeps the rows of X that sum to more than 1,
! which are 2 and 3.
SET TERSEO 2
MODEL:
SETS:
N / 1..3 /;
M(N, N): X;
K(N) | @SUM(N(J): X(&1, J)) #GT# 1;
ENDSETS
DATA:
X = 1 0 0
    1 1 0
    1 1 1;
ENDDATA
CALC:
@WRITE('K has ', @SIZE(K), ' members', @NEWLINE(1));
@FOR(K(I): @WRITE(I, ' '));
@WRITE(@NEWLINE(1));
ENDCALC
END
GO
QUIT
