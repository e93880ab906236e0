-- One known player's score, as the game reads it after each report.
wrk.path = "/multiplayer/multiLeaderboard.php?action=get_score&game=inchworm&name=BenchPlayer"
