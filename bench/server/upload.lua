-- wrk's script for the upload benchmark: posts the game's upload form
-- written by tovmira-upload-bodies, each request with an install id and a
-- signed row of its own, so that every upload stores a new row (a store
-- keeps a signed row once, whatever install sends it). Each upload goes on
-- a connection of its own ("Connection: close"), as the game sends it: a
-- new request handle, and so a new connection, for every upload.
--
--   wrk -t T ... -s upload.lua URL -- FILE LENGTH INSTALL_ID_AT FIRST_ID T ROW_AT ROWS [FIRST_ROW]
--
-- Request n of wrk thread t (of T) gets install id FIRST_ID + n * T + t and
-- row (FIRST_ROW + n * T + t) mod ROWS (FIRST_ROW 0 unless given); a run
-- sends fewer than 2^31 - FIRST_ID requests, so ids never repeat, and fewer
-- than ROWS, so rows do not either. Two runs at once are given rows of their
-- own by FIRST_ROW.
-- done() prints one line for the benchmark to read:
--   UPLOADS requests=<n> refused=<non-2xx> errors=<socket errors> p50=<us> p99=<us> duration=<us>
local threads = {}
-- HighscoreEntry::SIZE: the bytes of one row.
ROW_SIZE = 56

function setup(thread)
   thread:set("index", #threads)
   table.insert(threads, thread)
end

function init(args)
   local file = assert(io.open(args[1], "rb"))
   local all = file:read("*a")
   file:close()
   length = tonumber(args[2])
   at = tonumber(args[3])
   firstId = tonumber(args[4])
   nextId = firstId + index
   stride = tonumber(args[5])
   rowAt = tonumber(args[6])
   rowCount = tonumber(args[7])
   firstRow = tonumber(args[8] or "0")
   form = all:sub(1, length)
   rows = all:sub(length + 1)
   all = nil
   assert(#rows == rowCount * ROW_SIZE, "the rows file is not ROWS rows")
   -- The boundary is the form's first line after its leading CRLF and "--".
   local boundary = form:match("^\r\n%-%-([^\r]+)\r\n")
   headers = { ["Content-Type"] = "multipart/form-data; boundary=" .. boundary, ["Connection"] = "close" }
end

local function le32(n)
   return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256,
                      math.floor(n / 16777216) % 256)
end

function request()
   local id = nextId
   nextId = nextId + stride
   local row = (firstRow + id - firstId) % rowCount
   local body = form:sub(1, at) .. le32(id) .. form:sub(at + 5, rowAt) ..
                rows:sub(row * ROW_SIZE + 1, row * ROW_SIZE + ROW_SIZE) .. form:sub(rowAt + ROW_SIZE + 1)
   return wrk.format("POST", "/qzr/highscoreupload.php", headers, body)
end

function done(summary, latency, requests)
   local e = summary.errors
   io.write(string.format("UPLOADS requests=%d refused=%d errors=%d p50=%d p99=%d duration=%d\n",
                          summary.requests, e.status, e.connect + e.read + e.write + e.timeout,
                          latency:percentile(50), latency:percentile(99), summary.duration))
end
