! A guarded element in a row: for I = 1 the untaken branch names X(0), which is no element and
! counts as 0, so the rows chain X(I) >= X(I - 1) + 1 from X(1) >= 1 and the objective is 10.
SET TERSEO 1
MODEL:
SETS:
T / 1..4 /: X;
ENDSETS
MIN = @SUM(T(I): X(I));
@FOR(T(I): X(I) >= @IF(I #GT# 1, X(I - 1), 0) + 1);
END
GO
QUIT
