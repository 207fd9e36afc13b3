-- Wubi and pinyin typed together (五笔拼音混输): `lua_translator@*tovir_wubi_pinyin@<ns>`
-- in the wubi schema offers, beside the wubi words, the words of the pinyin translator
-- configured under <ns>, while "mode/wubi_pinyin" of the schema is true. Input that
-- starts with "z" (the pinyin lookup) gets the pinyin words of the whole input first and
-- the lookup after them, since while mixing a "z" mostly begins a pinyin syllable.
--
-- The pinyin dictionary is in traditional characters; while the switch <ns>/option_name
-- is on, the words are converted with the OpenCC configuration <ns>/opencc_config.

-- Lifts the pinyin words above the lookup's words (same span, so quality decides).
local LOOKUP_BOOST = 1000

local function init(env)
  local config = env.engine.schema.config
  local ns = env.name_space
  if config:get_bool("mode/wubi_pinyin") ~= true then return end
  env.pinyin = Component.Translator(env.engine, "", "script_translator@" .. ns)
  env.option_name = config:get_string(ns .. "/option_name")
  local opencc_config = config:get_string(ns .. "/opencc_config")
  if opencc_config then env.opencc = Opencc(opencc_config) end
end

local function func(input, seg, env)
  -- Pinyin that starts with z is also a lookup code; it gets the pinyin words as well.
  if not env.pinyin or not (seg:has_tag("abc") or seg:has_tag("reverse_lookup")) then return end
  local translation = env.pinyin:query(input, seg)
  if not translation then return end
  local convert = env.opencc and env.option_name
      and env.engine.context:get_option(env.option_name)
  local lookup = seg:has_tag("reverse_lookup")
  for cand in translation:iter() do
    if lookup then cand.quality = cand.quality + LOOKUP_BOOST end
    local text = convert and env.opencc:convert(cand.text)
    if text and text ~= cand.text then
      yield(ShadowCandidate(cand, cand.type, text, cand.comment))
    else
      yield(cand)
    end
  end
end

return { init = init, func = func }
