! A CALC statement after a solve chooses the branch of @IF by the solved value of X, which is 3:
! the lines read 1 0 4 and 2.
SET TERSEO 2
MODEL:
MAX = X;
X <= 3;
CALC:
@SOLVE();
@WRITE( @IF( X #GT# 2, 1, 0), ' ', @IF( X #LT# 2, 1, 0), ' ', @IF( X #EQ# 3, X + 1, 0),
 @NEWLINE( 1));
Y = @IF( X #GE# 3, 2, 5);
@WRITE( Y, @NEWLINE( 1));
ENDCALC
END
GO
QUIT
