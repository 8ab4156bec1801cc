-- One round of one player as the load benchmark plays it, in the server's own
-- statements: sign-in (the token looked up) before each of the four requests, the
-- player's own line, a raised score, a save committed on its version with the
-- replaced copy kept and the history pruned, and the top 100 of the board.
\set p random(1, :players)
\set s random(1, 1000000)
SELECT p.id, p.name FROM tokens t JOIN players p ON p.id = t.player WHERE t.hash = md5('t' || :p) || md5('u' || :p);
SELECT p.id, p.name FROM tokens t JOIN players p ON p.id = t.player WHERE t.hash = md5('t' || :p) || md5('u' || :p);
INSERT INTO scores (board, player, score, time, seq) VALUES ('leaderboard_stage', 'b' || :p, :s, 0, :s)
  ON CONFLICT (board, player) DO UPDATE SET score = excluded.score, time = excluded.time, seq = excluded.seq
  WHERE excluded.score > scores.score RETURNING score;
SELECT p.id, p.name FROM tokens t JOIN players p ON p.id = t.player WHERE t.hash = md5('t' || :p) || md5('u' || :p);
BEGIN;
INSERT INTO save_history (player, version, played_ms, description, data, time)
  SELECT player, version, played_ms, description, data, time FROM saves WHERE player = 'b' || :p
  ON CONFLICT (player, version) DO NOTHING;
UPDATE saves SET version = version + 1, played_ms = :s, description = 'load', data = repeat('A', 1400), time = 0
  WHERE player = 'b' || :p RETURNING version;
DELETE FROM save_history WHERE player = 'b' || :p AND version <= (SELECT version FROM saves WHERE player = 'b' || :p) - 9;
COMMIT;
SELECT p.id, p.name FROM tokens t JOIN players p ON p.id = t.player WHERE t.hash = md5('t' || :p) || md5('u' || :p);
SELECT s.player, p.name, s.score, s.time FROM scores s JOIN players p ON p.id = s.player
  WHERE s.board = 'leaderboard_stage' ORDER BY s.score DESC, s.seq, s.player LIMIT 100 OFFSET 0;
