-- The ranked tables the pages read: for every board (a period, a country or
-- all, a difficulty or both) the best official row of each install and
-- name, kept up to date by triggers as rows arrive, so that a page, a rank
-- and a total cost the same however many rows the store holds.
--
-- A row belongs to twelve boards: all time, its month and its week (UTC,
-- weeks from Monday, worked out from the row's own time), each for the
-- world and for its country, each for both difficulties and for its own.
-- period is 'all', 'M' || YYYY-MM or 'W' || the Monday's YYYY-MM-DD;
-- country is '*' or the two letters; difficulty is -1 (both), 0 or 1.
--
-- Order of a board, best first: score down, wave down, the earlier row
-- time, the lower install id, then the name. The sort columns hold the
-- negated score and wave so that one ascending index and one row-value
-- comparison serve every page.
CREATE TABLE board_entries (
    period TEXT NOT NULL,
    country TEXT NOT NULL,
    difficulty INTEGER NOT NULL,
    install_id INTEGER NOT NULL,
    name TEXT NOT NULL,
    sort_score INTEGER NOT NULL,
    sort_wave INTEGER NOT NULL,
    row_time INTEGER NOT NULL,
    row_difficulty INTEGER NOT NULL,
    row_country TEXT NOT NULL,
    row_id INTEGER NOT NULL,
    PRIMARY KEY (period, country, difficulty, install_id, name)
) WITHOUT ROWID;

CREATE INDEX board_entries_ranked
    ON board_entries (period, country, difficulty, sort_score, sort_wave, row_time, install_id, name);
CREATE INDEX board_entries_by_name
    ON board_entries (period, country, difficulty, name COLLATE NOCASE, sort_score, sort_wave, row_time, install_id);

-- The number of entries of each board.
CREATE TABLE board_sizes (
    period TEXT NOT NULL,
    country TEXT NOT NULL,
    difficulty INTEGER NOT NULL,
    entries INTEGER NOT NULL,
    PRIMARY KEY (period, country, difficulty)
) WITHOUT ROWID;

-- How many entries of a board score at least a given score, as a Fenwick
-- tree over node = 2147483648 - score (1 for the highest score a row may
-- hold): the entries that score above s are the sum over the nodes of
-- 2147483647 - s, at most 32 lookups, and an entry that arrives, leaves or
-- moves touches at most 32 nodes.
CREATE TABLE board_counts (
    period TEXT NOT NULL,
    country TEXT NOT NULL,
    difficulty INTEGER NOT NULL,
    node INTEGER NOT NULL,
    entries INTEGER NOT NULL,
    PRIMARY KEY (period, country, difficulty, node)
) WITHOUT ROWID;

CREATE TRIGGER board_entry_added AFTER INSERT ON board_entries
BEGIN
    INSERT INTO board_sizes (period, country, difficulty, entries)
        VALUES (NEW.period, NEW.country, NEW.difficulty, 1)
        ON CONFLICT (period, country, difficulty) DO UPDATE SET entries = entries + 1;
    INSERT INTO board_counts (period, country, difficulty, node, entries)
        WITH RECURSIVE nodes (node) AS (
            SELECT 2147483648 + NEW.sort_score
            UNION ALL
            SELECT node + (node & -node) FROM nodes WHERE node + (node & -node) <= 2147483648)
        SELECT NEW.period, NEW.country, NEW.difficulty, node, 1 FROM nodes WHERE true
        ON CONFLICT (period, country, difficulty, node) DO UPDATE SET entries = entries + 1;
END;

CREATE TRIGGER board_entry_moved AFTER UPDATE OF sort_score ON board_entries
WHEN NEW.sort_score <> OLD.sort_score
BEGIN
    UPDATE board_counts SET entries = entries - 1
        WHERE period = OLD.period AND country = OLD.country AND difficulty = OLD.difficulty AND node IN (
            WITH RECURSIVE nodes (node) AS (
                SELECT 2147483648 + OLD.sort_score
                UNION ALL
                SELECT node + (node & -node) FROM nodes WHERE node + (node & -node) <= 2147483648)
            SELECT node FROM nodes);
    INSERT INTO board_counts (period, country, difficulty, node, entries)
        WITH RECURSIVE nodes (node) AS (
            SELECT 2147483648 + NEW.sort_score
            UNION ALL
            SELECT node + (node & -node) FROM nodes WHERE node + (node & -node) <= 2147483648)
        SELECT NEW.period, NEW.country, NEW.difficulty, node, 1 FROM nodes WHERE true
        ON CONFLICT (period, country, difficulty, node) DO UPDATE SET entries = entries + 1;
END;

-- An official row enters its twelve boards, or improves its install's and
-- name's entry there when it is better.
CREATE TRIGGER score_row_ranked AFTER INSERT ON score_rows
WHEN NEW.official = 1
BEGIN
    INSERT INTO board_entries (period, country, difficulty, install_id, name, sort_score, sort_wave, row_time,
                               row_difficulty, row_country, row_id)
        SELECT p.period, c.country, d.difficulty, NEW.install_id, NEW.name, -NEW.score, -NEW.wave, NEW.row_time,
               NEW.difficulty, NEW.country, NEW.id
        FROM (SELECT 'all' AS period
              UNION ALL SELECT 'M' || strftime('%Y-%m', NEW.row_time, 'unixepoch')
              UNION ALL SELECT 'W' || date(NEW.row_time, 'unixepoch', '-6 days', 'weekday 1')) AS p,
             (SELECT '*' AS country UNION ALL SELECT NEW.country) AS c,
             (SELECT -1 AS difficulty UNION ALL SELECT NEW.difficulty) AS d
        WHERE true
        ON CONFLICT (period, country, difficulty, install_id, name) DO UPDATE SET
            sort_score = excluded.sort_score, sort_wave = excluded.sort_wave, row_time = excluded.row_time,
            row_difficulty = excluded.row_difficulty, row_country = excluded.row_country, row_id = excluded.row_id
        WHERE (excluded.sort_score, excluded.sort_wave, excluded.row_time)
              < (board_entries.sort_score, board_entries.sort_wave, board_entries.row_time);
END;

-- The rows kept before this step enter their boards too, in the order they came.
INSERT INTO board_entries (period, country, difficulty, install_id, name, sort_score, sort_wave, row_time,
                           row_difficulty, row_country, row_id)
    SELECT CASE pk.k WHEN 0 THEN 'all'
                     WHEN 1 THEN 'M' || strftime('%Y-%m', r.row_time, 'unixepoch')
                     ELSE 'W' || date(r.row_time, 'unixepoch', '-6 days', 'weekday 1') END,
           CASE ck.k WHEN 0 THEN '*' ELSE r.country END,
           CASE dk.k WHEN 0 THEN -1 ELSE r.difficulty END,
           r.install_id, r.name, -r.score, -r.wave, r.row_time, r.difficulty, r.country, r.id
    FROM score_rows AS r,
         (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2) AS pk,
         (SELECT 0 AS k UNION ALL SELECT 1) AS ck,
         (SELECT 0 AS k UNION ALL SELECT 1) AS dk
    WHERE r.official = 1
    ORDER BY r.id
    ON CONFLICT (period, country, difficulty, install_id, name) DO UPDATE SET
        sort_score = excluded.sort_score, sort_wave = excluded.sort_wave, row_time = excluded.row_time,
        row_difficulty = excluded.row_difficulty, row_country = excluded.row_country, row_id = excluded.row_id
    WHERE (excluded.sort_score, excluded.sort_wave, excluded.row_time)
          < (board_entries.sort_score, board_entries.sort_wave, board_entries.row_time);
