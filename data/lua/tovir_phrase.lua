-- Phrases typed by their abbreviation, as a translator: `lua_translator@*tovir_phrase@<ns>`.
--
-- The schema node <ns> says which file and which switch:
--   file:         the phrase file's name
--   option_name:  the switch that offers the phrases (off: no phrase of this file)
--   shared:       true when the file of the shared data folder stands in for a missing
--                 file of the user folder (the predefined phrases)
--   rank:         orders phrases of several files that ask for the same position (higher
--                 first)
--
-- A line of the file is "phrase<TAB>abbreviation<TAB>position". The position is the place
-- in the candidate list, 1 to 9; a negative position switches the phrase off. A backslash
-- followed by n in the phrase stands for a line break. An abbreviation is typed in lower
-- case whatever its case in the file. Lines starting with "#", ";" or a space, lines that
-- do not have this shape and phrases that are not UTF-8 are skipped.
--
-- The candidates carry their position in their quality (see tovir_phrase_order.lua, which
-- moves them to it); their type is "tovir_phrase".

local common = require("tovir_phrase_common")

local M = {}

local function file_path(folder, name)
  if not folder or folder == "" then return nil end
  return folder .. "/" .. name
end

-- The phrases of one file by abbreviation, each list in file order.
local function read_phrases(path)
  local file = path and io.open(path, "r")
  if not file then return nil end
  local phrases = {}
  local first_line = true
  for line in file:lines() do
    line = line:gsub("\r$", "")
    if first_line then
      line = line:gsub("^\239\187\191", "")  -- a byte order mark some editors write
      first_line = false
    end
    local first = line:sub(1, 1)
    if first ~= "" and first ~= "#" and first ~= ";" and first ~= " " then
      local text, code, position = line:match("^([^\t]*)\t([^\t]*)\t([^\t]*)")
      position = position and tonumber(position:match("^[+-]?%d+"))
      -- Text that is not UTF-8 is left out rather than handed to the front end.
      if text and text ~= "" and code ~= "" and position and position >= 1 and position <= 9
          and utf8.len(text) then
        text = text:gsub("\\n", "\n")
        -- Abbreviations keep the case the user gave them, but only lower-case letters can
        -- be typed into a code.
        code = code:lower()
        local list = phrases[code]
        if not list then
          list = {}
          phrases[code] = list
        end
        list[#list + 1] = { text = text, position = position }
      end
    end
  end
  file:close()
  return phrases
end

function M.init(env)
  local config = env.engine.schema.config
  local ns = env.name_space
  local name = config:get_string(ns .. "/file") or (ns .. ".txt")
  env.option_name = config:get_string(ns .. "/option_name")
  env.rank = config:get_int(ns .. "/rank") or 0
  local phrases = read_phrases(file_path(rime_api.get_user_data_dir(), name))
  if not phrases and config:get_bool(ns .. "/shared") then
    phrases = read_phrases(file_path(rime_api.get_shared_data_dir(), name))
  end
  env.phrases = phrases or {}
end

function M.func(input, seg, env)
  if env.option_name and not env.engine.context:get_option(env.option_name) then return end
  local list = env.phrases[input]
  if not list then return end
  -- In order of position (the sort keeps file order among equal positions).
  local ordered = {}
  for i, phrase in ipairs(list) do ordered[i] = { phrase = phrase, index = i } end
  table.sort(ordered, function(a, b)
    if a.phrase.position ~= b.phrase.position then return a.phrase.position < b.phrase.position end
    return a.index < b.index
  end)
  for _, item in ipairs(ordered) do
    local cand = Candidate(common.TYPE, seg.start, seg._end, item.phrase.text, "")
    cand.quality = common.quality(item.phrase.position, env.rank)
    yield(cand)
  end
end

return M
