-- What the operator's commands keep.
--
-- removals: one event for each remove-rows, in the order they ran. The
-- command deletes the rows itself (and their entries on the boards); a
-- server that holds boards of its own reads the events it has not seen yet
-- and takes the same install's or name's entries out of them. Exactly one
-- of install_id and name is set.
CREATE TABLE removals (
    id BIGSERIAL PRIMARY KEY,
    install_id BIGINT,
    name TEXT,
    removal_time BIGINT NOT NULL,
    CHECK ((install_id IS NULL) <> (name IS NULL))
);

-- The installs whose uploads are refused, and why the operator said so.
CREATE TABLE blocked_installs (
    install_id BIGINT PRIMARY KEY,
    reason TEXT NOT NULL,
    blocked_time BIGINT NOT NULL
);
