! A small nonlinear model: its solve loads the nonlinear solver module.
MODEL:
MIN = (X - 2)^2 + (Y - 1)^2 + @EXP(X * Y) ;
X + Y >= 1;
END
GO
QUIT
