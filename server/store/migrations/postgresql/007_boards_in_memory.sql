-- The ranked boards leave the database: each server keeps them in its
-- memory (BoardIndex), made from the official rows when it starts, and
-- learns of the rows other servers commit from the change feed below. The
-- tables, counters and triggers of steps 002 to 004 go, so an upload writes
-- its own rows and nothing else.
DROP TRIGGER IF EXISTS score_row_ranked ON score_rows;
DROP FUNCTION IF EXISTS score_row_ranked();
DROP FUNCTION IF EXISTS boards_build();
DROP TABLE IF EXISTS board_entries;
DROP TABLE IF EXISTS board_sizes;
DROP TABLE IF EXISTS board_counts;
DROP FUNCTION IF EXISTS board_entry_added();
DROP FUNCTION IF EXISTS board_entry_moved();
DROP FUNCTION IF EXISTS board_counts_add(TEXT, TEXT, INTEGER, BIGINT, BIGINT);
DROP FUNCTION IF EXISTS board_nodes(BIGINT);
DROP FUNCTION IF EXISTS board_shard();

-- The transaction that wrote a row. Ids are handed out before commit, so a
-- row with a lower id may commit after one with a higher: a server reads
-- what is new since its last look as the rows whose transaction its new
-- snapshot sees and its old one did not, which misses none and reads none
-- twice whatever the order of the commits. The rows kept before this step
-- count as written by a transaction older than any (1): every snapshot
-- sees them. The constant default leaves the table as it is (no rewrite),
-- so the step is quick on a large store.
ALTER TABLE score_rows ADD COLUMN IF NOT EXISTS written_by xid8 NOT NULL DEFAULT '1';
ALTER TABLE score_rows ALTER COLUMN written_by SET DEFAULT pg_current_xact_id();
CREATE INDEX IF NOT EXISTS score_rows_written_by ON score_rows (written_by);
