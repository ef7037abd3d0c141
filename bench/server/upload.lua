-- wrk's script for the upload benchmark: posts the game's upload forms
-- written by tovmira-upload-bodies, each request with an install id of its
-- own, so that every upload stores a new row.
--
--   wrk -t T ... -s upload.lua URL -- FORMS LENGTH INSTALL_ID_AT FIRST_ID T
--
-- Request n of wrk thread t (of T) gets install id FIRST_ID + n * T + t; a
-- run sends fewer than 2^31 - FIRST_ID requests, so ids never repeat.
-- done() prints one line for the benchmark to read:
--   UPLOADS requests=<n> refused=<non-2xx> errors=<socket errors> p50=<us> p99=<us> duration=<us>
local threads = {}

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
   nextId = tonumber(args[4]) + index
   stride = tonumber(args[5])
   forms = {}
   for start = 1, #all, length do
      table.insert(forms, all:sub(start, start + length - 1))
   end
   -- The boundary is the form's first line after its leading CRLF and "--".
   local boundary = forms[1]:match("^\r\n%-%-([^\r]+)\r\n")
   headers = { ["Content-Type"] = "multipart/form-data; boundary=" .. boundary }
   sent = 0
end

local function le32(n)
   return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256,
                      math.floor(n / 16777216) % 256)
end

function request()
   local form = forms[sent % #forms + 1]
   local id = nextId
   nextId = nextId + stride
   sent = sent + 1
   local body = form:sub(1, at) .. le32(id) .. form:sub(at + 5)
   return wrk.format("POST", "/qzr/highscoreupload.php", headers, body)
end

function done(summary, latency, requests)
   local e = summary.errors
   io.write(string.format("UPLOADS requests=%d refused=%d errors=%d p50=%d p99=%d duration=%d\n",
                          summary.requests, e.status, e.connect + e.read + e.write + e.timeout,
                          latency:percentile(50), latency:percentile(99), summary.duration))
end
