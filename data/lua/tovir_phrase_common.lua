-- What the phrase translator and the phrase order filter agree on: the candidate type and
-- how a phrase's position is kept in its candidate's quality.
--
-- The quality is far above that of any dictionary word, so that every phrase comes first
-- out of the translators; the filter then moves each one to its position.

local M = {}

M.TYPE = "tovir_phrase"

local BASE = 1000000
local STEP = 100

-- rank: 0 to STEP - 1, higher first among phrases of the same position.
function M.quality(position, rank)
  return BASE - position * STEP + math.min(math.max(rank or 0, 0), STEP - 1)
end

function M.position(cand)
  if cand.type ~= M.TYPE then return nil end
  return math.ceil((BASE - cand.quality) / STEP)
end

return M
