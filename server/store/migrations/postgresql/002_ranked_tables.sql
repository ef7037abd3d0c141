-- The ranked tables the pages read, as the SQLite schema's second step
-- keeps them: for every board (a period, a country or all, a difficulty or
-- both) the best official row of each install and name, kept up to date by
-- triggers as rows arrive, so that a page, a rank and a total cost the same
-- however many rows the store holds.
--
-- A row belongs to twelve boards: all time, its month and its week (UTC,
-- weeks from Monday, worked out from the row's own time), each for the
-- world and for its country, each for both difficulties and for its own.
-- period is 'all', 'M' || YYYY-MM or 'W' || the Monday's YYYY-MM-DD;
-- country is '*' or the two letters; difficulty is -1 (both), 0 or 1.
--
-- Order of a board, best first: score down, wave down, the earlier row
-- time, the lower install id, then the name, compared byte by byte (COLLATE
-- "C", as SQLite compares) whatever the database's own collation.
CREATE TABLE board_entries (
    period TEXT COLLATE "C" NOT NULL,
    country TEXT COLLATE "C" NOT NULL,
    difficulty INTEGER NOT NULL,
    install_id BIGINT NOT NULL,
    name TEXT COLLATE "C" NOT NULL,
    sort_score BIGINT NOT NULL,
    sort_wave BIGINT NOT NULL,
    row_time BIGINT NOT NULL,
    row_difficulty INTEGER NOT NULL,
    row_country TEXT NOT NULL,
    row_id BIGINT NOT NULL,
    PRIMARY KEY (period, country, difficulty, install_id, name)
);

CREATE INDEX board_entries_ranked
    ON board_entries (period, country, difficulty, sort_score, sort_wave, row_time, install_id, name);
-- A name's entries, case aside as SQLite's NOCASE sets it aside (ASCII
-- letters only, which lower() under "C" folds alone).
CREATE INDEX board_entries_by_name
    ON board_entries (period, country, difficulty, lower(name), sort_score, sort_wave, row_time, install_id);

CREATE TABLE board_sizes (
    period TEXT COLLATE "C" NOT NULL,
    country TEXT COLLATE "C" NOT NULL,
    difficulty INTEGER NOT NULL,
    entries BIGINT NOT NULL,
    PRIMARY KEY (period, country, difficulty)
);

-- How many entries of a board score at least a given score, as a Fenwick
-- tree over node = 2147483648 - score (1 for the highest score a row may
-- hold): the entries that score above s are the sum over the nodes of
-- 2147483647 - s, at most 32 lookups, and an entry that arrives, leaves or
-- moves touches at most 32 nodes.
CREATE TABLE board_counts (
    period TEXT COLLATE "C" NOT NULL,
    country TEXT COLLATE "C" NOT NULL,
    difficulty INTEGER NOT NULL,
    node BIGINT NOT NULL,
    entries BIGINT NOT NULL,
    PRIMARY KEY (period, country, difficulty, node)
);

-- The nodes an entry at sort_score touches, ascending (every transaction
-- takes the rows' locks in the same order).
CREATE FUNCTION board_nodes(sort_score BIGINT) RETURNS TABLE (node BIGINT) LANGUAGE sql IMMUTABLE AS $$
    WITH RECURSIVE nodes (node) AS (
        SELECT 2147483648 + sort_score
        UNION ALL
        SELECT n.node + (n.node & -n.node) FROM nodes n WHERE n.node + (n.node & -n.node) <= 2147483648)
    SELECT node FROM nodes ORDER BY node
$$;

-- Adds delta to every node an entry at sort_score counts in.
CREATE FUNCTION board_counts_add(p TEXT, c TEXT, d INTEGER, sort_score BIGINT, delta BIGINT) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO board_counts (period, country, difficulty, node, entries)
        SELECT p, c, d, n.node, delta FROM board_nodes(sort_score) n ORDER BY n.node
        ON CONFLICT (period, country, difficulty, node) DO UPDATE SET entries = board_counts.entries + delta
$$;

CREATE FUNCTION board_entry_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO board_sizes (period, country, difficulty, entries)
        VALUES (NEW.period, NEW.country, NEW.difficulty, 1)
        ON CONFLICT (period, country, difficulty) DO UPDATE SET entries = board_sizes.entries + 1;
    PERFORM board_counts_add(NEW.period, NEW.country, NEW.difficulty, NEW.sort_score, 1);
    RETURN NULL;
END
$$;

CREATE TRIGGER board_entry_added AFTER INSERT ON board_entries
    FOR EACH ROW EXECUTE FUNCTION board_entry_added();

CREATE FUNCTION board_entry_moved() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM board_counts_add(OLD.period, OLD.country, OLD.difficulty, OLD.sort_score, -1);
    PERFORM board_counts_add(NEW.period, NEW.country, NEW.difficulty, NEW.sort_score, 1);
    RETURN NULL;
END
$$;

CREATE TRIGGER board_entry_moved AFTER UPDATE OF sort_score ON board_entries
    FOR EACH ROW WHEN (NEW.sort_score <> OLD.sort_score) EXECUTE FUNCTION board_entry_moved();

-- An official row enters its twelve boards, or improves its install's and
-- name's entry there when it is better; the boards in one fixed order.
CREATE FUNCTION score_row_ranked() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    day TIMESTAMP := to_timestamp(NEW.row_time) AT TIME ZONE 'UTC';
BEGIN
    INSERT INTO board_entries (period, country, difficulty, install_id, name, sort_score, sort_wave, row_time,
                               row_difficulty, row_country, row_id)
        SELECT p.period, c.country, d.difficulty, NEW.install_id, NEW.name, -NEW.score, -NEW.wave, NEW.row_time,
               NEW.difficulty, NEW.country, NEW.id
        FROM (VALUES (0, 'all'), (1, 'M' || to_char(day, 'YYYY-MM')),
                     (2, 'W' || to_char(date_trunc('week', day), 'YYYY-MM-DD'))) AS p (k, period),
             (VALUES (0, '*'), (1, NEW.country)) AS c (k, country),
             (VALUES (0, -1), (1, NEW.difficulty)) AS d (k, difficulty)
        ORDER BY p.k, c.k, d.k
        ON CONFLICT (period, country, difficulty, install_id, name) DO UPDATE SET
            sort_score = excluded.sort_score, sort_wave = excluded.sort_wave, row_time = excluded.row_time,
            row_difficulty = excluded.row_difficulty, row_country = excluded.row_country, row_id = excluded.row_id
        WHERE (excluded.sort_score, excluded.sort_wave, excluded.row_time)
              < (board_entries.sort_score, board_entries.sort_wave, board_entries.row_time);
    RETURN NULL;
END
$$;

CREATE TRIGGER score_row_ranked AFTER INSERT ON score_rows
    FOR EACH ROW WHEN (NEW.official = 1) EXECUTE FUNCTION score_row_ranked();

-- The rows kept before this step enter their boards too, in the order they
-- came: one at a time through the same trigger's work.
DO $$
DECLARE
    r score_rows%ROWTYPE;
BEGIN
    FOR r IN SELECT * FROM score_rows WHERE official = 1 ORDER BY id LOOP
        INSERT INTO board_entries (period, country, difficulty, install_id, name, sort_score, sort_wave, row_time,
                                   row_difficulty, row_country, row_id)
            SELECT p.period, c.country, d.difficulty, r.install_id, r.name, -r.score, -r.wave, r.row_time,
                   r.difficulty, r.country, r.id
            FROM (VALUES (0, 'all'),
                         (1, 'M' || to_char(to_timestamp(r.row_time) AT TIME ZONE 'UTC', 'YYYY-MM')),
                         (2, 'W' || to_char(date_trunc('week', to_timestamp(r.row_time) AT TIME ZONE 'UTC'),
                                            'YYYY-MM-DD'))) AS p (k, period),
                 (VALUES (0, '*'), (1, r.country)) AS c (k, country),
                 (VALUES (0, -1), (1, r.difficulty)) AS d (k, difficulty)
            ORDER BY p.k, c.k, d.k
            ON CONFLICT (period, country, difficulty, install_id, name) DO UPDATE SET
                sort_score = excluded.sort_score, sort_wave = excluded.sort_wave, row_time = excluded.row_time,
                row_difficulty = excluded.row_difficulty, row_country = excluded.row_country,
                row_id = excluded.row_id
            WHERE (excluded.sort_score, excluded.sort_wave, excluded.row_time)
                  < (board_entries.sort_score, board_entries.sort_wave, board_entries.row_time);
    END LOOP;
END
$$;
