-- wrk's script for the table benchmark: GETs the paths of a mix file (one
-- a line, written by the benchmark), so that each request asks for its own
-- page rather than one URL again.
--
--   wrk -t T ... -s table.lua URL -- MIX T
--
-- Thread t of T walks the mix from line 1 + t * (lines / T) on, wrapping.
local threads = {}

function setup(thread)
   thread:set("index", #threads)
   table.insert(threads, thread)
end

function init(args)
   paths = {}
   for line in io.lines(args[1]) do
      table.insert(paths, line)
   end
   cursor = 1 + math.floor(index * #paths / tonumber(args[2])) % #paths
end

function request()
   local path = paths[cursor]
   cursor = cursor % #paths + 1
   return wrk.format("GET", path)
end
