-- The boards made at once from the official rows, for a store whose rows
-- all arrive in one transaction (migrate-to copies a whole store in one).
-- There the triggers would rewrite the same counters once for every row,
-- and within one transaction each rewrite of a row costs more than the one
-- before, since none of its earlier versions can be pruned yet: a copy of
-- some thousands of rows took minutes. The entries are those the triggers
-- keep (each install and name's best official row, the first of equals),
-- their sizes and Fenwick counts summed into shard 0. The caller has the
-- rows' trigger off while the rows go in.
CREATE FUNCTION boards_build() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    ALTER TABLE board_entries DISABLE TRIGGER board_entry_added;
    ALTER TABLE board_entries DISABLE TRIGGER board_entry_moved;
    DELETE FROM board_counts;
    DELETE FROM board_sizes;
    DELETE FROM board_entries;
    INSERT INTO board_entries (period, country, difficulty, install_id, name, sort_score, sort_wave, row_time,
                               row_difficulty, row_country, row_id)
        SELECT DISTINCT ON (p.period, c.country, d.difficulty, r.install_id, r.name)
               p.period, c.country, d.difficulty, r.install_id, r.name, -r.score, -r.wave, r.row_time,
               r.difficulty, r.country, r.id
        FROM score_rows r,
             LATERAL (SELECT to_timestamp(r.row_time) AT TIME ZONE 'UTC' AS day) t,
             LATERAL (VALUES ('all'), ('M' || to_char(t.day, 'YYYY-MM')),
                             ('W' || to_char(date_trunc('week', t.day), 'YYYY-MM-DD'))) AS p (period),
             LATERAL (VALUES ('*'), (r.country)) AS c (country),
             LATERAL (VALUES (-1), (r.difficulty)) AS d (difficulty)
        WHERE r.official = 1
        ORDER BY p.period, c.country, d.difficulty, r.install_id, r.name, -r.score, -r.wave, r.row_time, r.id;
    INSERT INTO board_sizes (period, country, difficulty, shard, entries)
        SELECT period, country, difficulty, 0, count(*) FROM board_entries GROUP BY period, country, difficulty;
    INSERT INTO board_counts (period, country, difficulty, node, shard, entries)
        SELECT e.period, e.country, e.difficulty, n.node, 0, count(*)
        FROM board_entries e, LATERAL board_nodes(e.sort_score) n
        GROUP BY e.period, e.country, e.difficulty, n.node;
    ALTER TABLE board_entries ENABLE TRIGGER board_entry_added;
    ALTER TABLE board_entries ENABLE TRIGGER board_entry_moved;
END
$$;
