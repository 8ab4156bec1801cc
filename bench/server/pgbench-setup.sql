-- Players b1..bN with their tokens, scores and saves, as the server would hold them
-- (the tokens' hashes and the saves' data stand in with text of the same size).
INSERT INTO players (id, name, created)
  SELECT 'b' || i, '부하', 0 FROM generate_series(1, :players) AS i;
INSERT INTO tokens (hash, player, created)
  SELECT md5('t' || i) || md5('u' || i), 'b' || i, 0 FROM generate_series(1, :players) AS i;
INSERT INTO scores (board, player, score, time, seq)
  SELECT 'leaderboard_stage', 'b' || i, 0, 0, i FROM generate_series(1, :players) AS i;
INSERT INTO saves (player, version, played_ms, description, data, time)
  SELECT 'b' || i, 1, 0, 'load', repeat('A', 1400), 0 FROM generate_series(1, :players) AS i;
