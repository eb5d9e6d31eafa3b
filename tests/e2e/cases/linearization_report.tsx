! A small model with @ABS and @IF of a variable is linearized when it is loaded: the operators
! become auxiliary columns and rows of a mixed-integer model, whose optimum is 2 (X = 1, Y = 4 or
! X = 3, Y = 2, with Z = 0), and the solve reports what the linearization added.
MODEL:
MIN = @ABS( X - 1) + @ABS( Y - 2) + Z;
X + Y >= 5;
Z >= @IF( X #GT# 3, X - 3, 0);
END
GO
QUIT
