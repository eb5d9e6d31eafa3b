! A newsvendor whose demand is normally distributed: the sampled tree of eight outcomes solves by
! its deterministic equivalent.
MODEL:
MAX = 5 * SOLD - 3 * ORDER;
[STOCK] SOLD <= ORDER;
[DEMAND] SOLD <= D;
@SPSTGVAR(0, ORDER);
@SPSTGVAR(1, SOLD);
@SPSTGRNDV(1, D);
@SPDISTNORM(100, 15, D);
@SPSAMPSIZE(1, 8);
END
GO
QUIT
