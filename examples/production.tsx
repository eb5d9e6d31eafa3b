! The production model: read it and solve it.
TAKE examples/production.tpo
GO
QUIT
