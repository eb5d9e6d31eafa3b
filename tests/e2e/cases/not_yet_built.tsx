! What the README lists as not yet built in the command language answers "Command not yet
! available" (message 9000) and the script goes on: the functions of stochastic programs. Keep
! it in step with the README's list.
MODEL:
MIN = X + Y;
X >= Y;
@SPSTGVAR(1, X);
END
GO
QUIT
