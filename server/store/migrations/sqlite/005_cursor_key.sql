-- Keys the server keeps with its rows. 'cursor' hides the install id of
-- the entry a paging cursor names (the tables and the API leave install
-- ids out), so every server on this store reads the others' cursors.
CREATE TABLE server_keys (
    name TEXT PRIMARY KEY,
    key BLOB NOT NULL CHECK (length(key) = 16)
);

INSERT INTO server_keys (name, key) VALUES ('cursor', randomblob(16));
