-- The same loop as script_loop.pas: 10 million integer additions and comparisons.
local function run()
  local s = 0
  for i = 1, 10000000 do
    s = s + i
    if s > 1000000 then
      s = s - 1000000
    end
  end
  return s
end

local runs = tonumber(arg[1]) or 5
local times, result = {}, nil
for r = 1, runs do
  local t0 = os.clock()
  result = run()
  times[r] = os.clock() - t0
end
table.sort(times)
print(string.format("%.6f %s", times[(runs + 1) // 2], tostring(result)))
