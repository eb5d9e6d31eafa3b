! The production model: read it and solve it. The model is linear, which
! lets the generator hand it to the simplex as a matrix.
SET LINEAR 1
TAKE examples/production.tpo
GO
QUIT
