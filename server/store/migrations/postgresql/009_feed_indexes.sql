-- The boards are made and ranked in each server's memory, so nothing reads
-- the rows in ranked order any more. Their three indexes only cost every
-- upload: three more index entries to write, and to log, for each row.
DROP INDEX IF EXISTS score_rows_ranked;
DROP INDEX IF EXISTS score_rows_ranked_by_country;
DROP INDEX IF EXISTS score_rows_ranked_by_difficulty;

-- The change feed reads the official rows of the transactions since its
-- last look. An index of those alone serves the look by itself; with one
-- of every row, the planner may rather read the whole index of the signed
-- rows (official = 1 too) beside it.
CREATE INDEX IF NOT EXISTS score_rows_official_written_by ON score_rows (written_by) WHERE official = 1;
DROP INDEX IF EXISTS score_rows_written_by;
