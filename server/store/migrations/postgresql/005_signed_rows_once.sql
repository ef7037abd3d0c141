-- A signed row is kept once by its tag alone. The tag covers the row's own
-- bytes, not the install id or the country of the upload that carries it,
-- so the same game sent again under another install id or country is the
-- same row: it is known, and its first upload's install and country stay.
-- Unsigned rows all carry the same tag; they stay once per install and
-- digest, as the UNIQUE of the first step keeps them.
--
-- Rows stored more than once before this step (the same tag under several
-- installs) keep their first copy; the later ones go, and the boards, which
-- hold entries of them, are made again from the rows that stay.
DO $$
BEGIN
    DELETE FROM score_rows
        WHERE official = 1
          AND id NOT IN (SELECT min(id) FROM score_rows WHERE official = 1 GROUP BY identity);
    -- A store whose boards have already left the database has nothing to make.
    IF FOUND AND to_regprocedure('boards_build()') IS NOT NULL THEN
        PERFORM boards_build();
    END IF;
END
$$;

CREATE UNIQUE INDEX score_rows_signed ON score_rows (identity) WHERE official = 1;
