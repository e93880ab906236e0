-- Five other players for a race, as the lobby asks.
wrk.path = "/multiplayer/multiLeaderboard.php?action=rand_name&game=inchworm&name=BenchPlayer&count=5"
