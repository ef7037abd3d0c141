-- The ranked boards leave the database: the server that owns this file
-- makes them in memory from score_rows when it opens the store and keeps
-- them there as rows arrive, so that an upload writes only its own rows.
-- They were derived from score_rows alone, so nothing is lost.
DROP TRIGGER score_row_ranked;
DROP TRIGGER board_entry_moved;
DROP TRIGGER board_entry_added;
DROP TABLE board_counts;
DROP TABLE board_sizes;
DROP TABLE board_entries;

-- The rows' own ranked indexes served the tables before the boards did;
-- no page reads them, and each cost every upload three more writes.
DROP INDEX score_rows_ranked;
DROP INDEX score_rows_ranked_by_country;
DROP INDEX score_rows_ranked_by_difficulty;
