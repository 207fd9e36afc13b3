-- Moves every phrase candidate (see tovir_phrase.lua) to its position in the candidate
-- list: `lua_filter@*tovir_phrase_order`. Phrases that ask for the same position keep the
-- order in which they arrive; a phrase whose position lies beyond the end of the list comes
-- last. Another candidate with the same text as a phrase is dropped, so that the phrase
-- keeps the place it asked for.

local common = require("tovir_phrase_common")

local function filter(input, env)
  local pending = {}  -- phrases not placed yet, by position
  local texts = {}
  local placed = 0
  local function place_due()
    while pending[1] and pending[1].position <= placed + 1 do
      yield(table.remove(pending, 1).cand)
      placed = placed + 1
    end
  end
  for cand in input:iter() do
    local position = common.position(cand)
    if position then
      local at = #pending + 1
      while at > 1 and pending[at - 1].position > position do at = at - 1 end
      table.insert(pending, at, { cand = cand, position = position })
      texts[cand.text] = true
      place_due()
    elseif not texts[cand.text] then
      place_due()
      yield(cand)
      placed = placed + 1
    end
  end
  for _, item in ipairs(pending) do yield(item.cand) end
end

return filter
