-- Keys the servers keep with their rows. 'cursor' hides the install id of
-- the entry a paging cursor names (the tables and the API leave install
-- ids out), so every server on this database reads the others' cursors.
-- gen_random_uuid() draws from the system's strong random source; its 122
-- random bits make the key.
CREATE TABLE server_keys (
    name TEXT COLLATE "C" PRIMARY KEY,
    key BYTEA NOT NULL CHECK (octet_length(key) = 16)
);

INSERT INTO server_keys (name, key) VALUES ('cursor', decode(replace(gen_random_uuid()::text, '-', ''), 'hex'));
