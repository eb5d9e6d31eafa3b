! The transport model: read it and solve it.
TAKE examples/transport.tpo
GO
QUIT
