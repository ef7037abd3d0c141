#pragma once
// tovmira-server migrate-to postgresql://... --data DIR: copies the SQLite
// store of DIR into a PostgreSQL database whose store is empty, every table
// with its ids, in one transaction. The SQLite store is brought up to date
// first and only read; the PostgreSQL one is made by its migrations. The
// rows of each table are counted on both sides before the copy is
// committed, and the counts are printed, one table a line:
//   <table> <rows in SQLite> <rows in PostgreSQL>
// Any difference, or a table of the SQLite store that the copy does not
// know, rolls the copy back and fails.
#include <cstdio>
#include <string>

namespace StoreCopy {

// The exit status: 0 when copied, 1 otherwise (the reason on err).
int sqliteToPostgres(const std::string& sqliteFolder, const std::string& url, std::FILE* out, std::FILE* err);

} // namespace StoreCopy
