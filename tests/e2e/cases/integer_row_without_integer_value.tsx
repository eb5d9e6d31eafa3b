! A row that fixes an integer variable at 1.5: the model has no feasible point, and the message
! says so and names the row and the variable (a row nonlinear in the variable keeps message 72).
MODEL:
MIN = X + Y;
2 * X = 3;
X + Y >= 4;
@GIN(X);
END
GO
QUIT
