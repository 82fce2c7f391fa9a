-- The loops of bench/library_bench.cpp in Lua 5.4: best of 5, per
-- operation, loop included. Symbols are interned strings; the 2-D array is
-- a table of tables.
local keys = {}
for i = 0, 299 do keys[i] = "key" .. i end
local tbl = {}
local numbers = {}
for i = 0, 999 do numbers[i] = 0 end
local grid = {}
for j = 0, 29 do grid[j] = {} for i = 0, 29 do grid[j][i] = 0 end end

local function hash_sets(n)
  local i = 0
  for _ = 1, n do tbl[keys[i]] = i; i = i + 1; if i == 300 then i = 0 end end
end
local function hash_refs(n)
  local i, x = 0
  for _ = 1, n do x = tbl[keys[i]]; i = i + 1; if i == 300 then i = 0 end end
end
local function vector_sets(n)
  local i = 0
  for _ = 1, n do numbers[i] = i; i = i + 1; if i == 1000 then i = 0 end end
end
local function vector_refs(n)
  local i, x = 0
  for _ = 1, n do x = numbers[i]; i = i + 1; if i == 1000 then i = 0 end end
end
local function array_refs(n)
  local i, j, x = 0, 0
  for _ = 1, n do
    x = grid[j][i]; i = i + 1
    if i == 30 then i = 0; j = j + 1; if j == 30 then j = 0 end end
  end
end
local function formats(n)
  for _ = 1, n do local s = string.format("%s: %-5s|%X %.2f\n", "item", 42, 255, 2.5) end
end
local s = "abcdef"
local function grow()
  s = "123" .. s .. "456" .. s .. "789"
  s = s:sub(#s // 2 + 1, #s) .. s:sub(1, #s // 2 + 1)
  return s
end
local function trial(n)
  while #s <= n do grow() end
  return #s
end
local function string_trials(k)
  for _ = 1, k do s = "abcdef"; trial(32000) end
end
local function best(f)
  local b
  for _ = 1, 5 do
    local start = os.clock(); f(); local s = os.clock() - start
    if not b or s < b then b = s end
  end
  return b
end
for _, c in ipairs({{"hash-set!", function() hash_sets(1000000) end, 1e6},
                    {"hash-ref", function() hash_refs(1000000) end, 1e6},
                    {"vector-set!", function() vector_sets(1000000) end, 1e6},
                    {"vector-ref", function() vector_refs(1000000) end, 1e6},
                    {"array-ref 2-D", function() array_refs(1000000) end, 1e6},
                    {"format line", function() formats(100000) end, 1e5},
                    {"string grow", function() string_trials(4000) end, 4000 * 11}}) do
  io.write(string.format("%-14s %7.1f ns per operation\n", c[1], best(c[2]) * 1e9 / c[3]))
end
