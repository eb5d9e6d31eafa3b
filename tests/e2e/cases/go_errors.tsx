! GO without a model, and on a model that does not compile: the message, and nothing solved.
GO
MODEL:
MAX = 3 * X + ;
END
GO
QUIT
