! With SET USEQPR 1 a convex quadratic program is loaded as one and solved by the quadratic
! route: the report says Model Class QP and that the model is quadratic. The optimum is
! X = 8/7, Y = 5/7 with objective -22/7 (-3.142857), as the nonlinear route finds without the
! setting; GEN still shows the rows as written. A model with a row that is not quadratic stays a
! nonlinear one under the setting.
MODEL:
MIN = X*X + 2*Y*Y + X*Y - 3*X - 4*Y;
X + Y <= 3;
END
GO
SET USEQPR 1
GO
GEN
MODEL:
MIN = X*X + 2*Y*Y + X*Y - 3*X - 4*Y;
X + Y <= 3;
@EXP(X) + Y <= 5;
END
GO
QUIT
