-- The boards' counters in shards. Every official row adds one to the size
-- of the world's boards and to the top nodes of their Fenwick trees, and
-- the row locks of those counters are held until the upload commits, so
-- with one row per counter every upload waited for the one before it to
-- commit, whatever the number of servers and connections. Each counter is
-- now kept in up to 16 rows, its shards, and a transaction writes only the
-- shard its transaction id names: uploads in different shards never wait
-- for each other, and a counter's value is the sum of its shards. Within
-- one shard the rows are still taken in one order (the boards in their
-- fixed order, a tree's nodes ascending).
ALTER TABLE board_sizes ADD COLUMN shard INTEGER NOT NULL DEFAULT 0;
ALTER TABLE board_sizes DROP CONSTRAINT board_sizes_pkey;
ALTER TABLE board_sizes ADD PRIMARY KEY (period, country, difficulty, shard);
ALTER TABLE board_sizes ALTER COLUMN shard DROP DEFAULT;

ALTER TABLE board_counts ADD COLUMN shard INTEGER NOT NULL DEFAULT 0;
ALTER TABLE board_counts DROP CONSTRAINT board_counts_pkey;
ALTER TABLE board_counts ADD PRIMARY KEY (period, country, difficulty, node, shard);
ALTER TABLE board_counts ALTER COLUMN shard DROP DEFAULT;

-- The shard this transaction writes: 16 of them, more than a server's
-- connections to the database by default, taken in turn as transaction ids
-- are handed out.
CREATE FUNCTION board_shard() RETURNS INTEGER LANGUAGE sql VOLATILE AS $$
    SELECT (txid_current() % 16)::INTEGER
$$;

-- In PL/pgSQL, whose statements keep their plans for the session, where an
-- SQL function's body is parsed and planned again at every call, twelve
-- and more times an upload.
CREATE OR REPLACE FUNCTION board_counts_add(p TEXT, c TEXT, d INTEGER, sort_score BIGINT, delta BIGINT) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO board_counts (period, country, difficulty, node, shard, entries)
        SELECT p, c, d, n.node, board_shard(), delta FROM board_nodes(sort_score) n ORDER BY n.node
        ON CONFLICT (period, country, difficulty, node, shard) DO UPDATE SET entries = board_counts.entries + delta;
END
$$;

CREATE OR REPLACE FUNCTION board_entry_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO board_sizes (period, country, difficulty, shard, entries)
        VALUES (NEW.period, NEW.country, NEW.difficulty, board_shard(), 1)
        ON CONFLICT (period, country, difficulty, shard) DO UPDATE SET entries = board_sizes.entries + 1;
    PERFORM board_counts_add(NEW.period, NEW.country, NEW.difficulty, NEW.sort_score, 1);
    RETURN NULL;
END
$$;
