-- What the operator's commands keep.
--
-- removals: one event for each remove-rows, in the order they ran. The
-- command deletes the rows itself; a running server reads the events it
-- has not seen yet and takes the same install's or name's entries out of
-- the boards it holds in memory. Exactly one of install_id and name is set.
CREATE TABLE removals (
    id INTEGER PRIMARY KEY,
    install_id INTEGER,
    name TEXT,
    removal_time INTEGER NOT NULL,
    CHECK ((install_id IS NULL) <> (name IS NULL))
);

-- The installs whose uploads are refused, and why the operator said so.
CREATE TABLE blocked_installs (
    install_id INTEGER PRIMARY KEY,
    reason TEXT NOT NULL,
    blocked_time INTEGER NOT NULL
);
