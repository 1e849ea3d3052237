-- The same scan as script_scan.pas: every address cut out of the page, searching on from the last one.
local function run(page)
  local count, total = 0, 0
  local pos = 1
  while true do
    local p = string.find(page, 'href="', pos, true)
    if not p then break end
    local q = string.find(page, '"', p + 6, true)
    local url = string.sub(page, p + 6, q - 1)
    count = count + 1
    total = total + #url
    pos = q + 1
  end
  return count .. " " .. total
end

local file = assert(io.open(arg[1], "rb"))
local page = file:read("a")
file:close()
local runs = tonumber(arg[2]) or 5
local times, result = {}, nil
for r = 1, runs do
  local t0 = os.clock()
  result = run(page)
  times[r] = os.clock() - t0
end
table.sort(times)
print(string.format("%.6f %s", times[(runs + 1) // 2], result))
