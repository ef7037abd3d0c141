-- The first schema: uploads and their rows, refusal counts, crash reports.

-- One accepted upload. The client's address is kept only as its network
-- (IPv4 /24, IPv6 /48), never whole.
CREATE TABLE uploads (
    id INTEGER PRIMARY KEY,
    install_id INTEGER NOT NULL,
    country TEXT NOT NULL,
    upload_time INTEGER NOT NULL,
    client_network TEXT NOT NULL,
    new_rows INTEGER NOT NULL,
    known_rows INTEGER NOT NULL
);

-- One high-score row, kept once per install and identity (the tag of a
-- signed row, a digest of an unsigned one): a row sent again is known.
CREATE TABLE score_rows (
    id INTEGER PRIMARY KEY,
    install_id INTEGER NOT NULL,
    identity BLOB NOT NULL CHECK (length(identity) = 16),
    name TEXT NOT NULL,
    score INTEGER NOT NULL CHECK (score >= 0),
    wave INTEGER NOT NULL CHECK (wave BETWEEN 1 AND 110),
    difficulty INTEGER NOT NULL CHECK (difficulty IN (0, 1)),
    row_time INTEGER NOT NULL,
    official INTEGER NOT NULL CHECK (official IN (0, 1)),
    country TEXT NOT NULL,
    upload_id INTEGER NOT NULL REFERENCES uploads (id),
    UNIQUE (install_id, identity)
);

-- Ranked reads: official rows best first, world-wide, by country and by
-- difficulty.
CREATE INDEX score_rows_ranked ON score_rows (official, score DESC, row_time, id);
CREATE INDEX score_rows_ranked_by_country ON score_rows (official, country, score DESC, row_time, id);
CREATE INDEX score_rows_ranked_by_difficulty ON score_rows (official, difficulty, score DESC, row_time, id);

-- Rows refused by reason, and the uploads they came in.
CREATE TABLE refusals (
    reason TEXT PRIMARY KEY,
    refused_rows INTEGER NOT NULL,
    refused_uploads INTEGER NOT NULL
);

CREATE TABLE crash_reports (
    id TEXT PRIMARY KEY,
    report_time INTEGER NOT NULL,
    version TEXT NOT NULL
);

CREATE TABLE crash_files (
    report_id TEXT NOT NULL REFERENCES crash_reports (id),
    name TEXT NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY (report_id, name)
);
