! Generation errors name the model line they arose on: a subscript out of range (X(0) for I = 1)
! and an index that no loop binds (J) give message 70 with line 5 of each model.
SET TERSEO 2
MODEL:
SETS:
T / 1..3 /: X;
ENDSETS
MIN = @SUM(T(I): X(I));
@FOR(T(I): X(I) >= X(I - 1) + 1);
END
GO
MODEL:
SETS:
T / 1..3 /: X;
ENDSETS
MIN = @SUM(T(I): X(I));
X(J) >= 1;
END
GO
QUIT
