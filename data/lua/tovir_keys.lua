-- Keys that the key bindings cannot express alone: `lua_processor@*tovir_keys`, placed
-- before the key binder.
--
-- 1. Semicolon and apostrophe go to the recognizer and the speller first while a code is
--    being typed: when either takes the key (the apostrophe that separates syllables, the
--    semicolon of a double-pinyin final, the suffix of a lookup), the key binder never sees
--    it, so that "select with semicolon and apostrophe" cannot break typing. Otherwise the
--    key goes on to the key binder as usual.
-- 2. The keys that the "confirm_with_*" bindings send (F34: the first character, F35: the
--    last character) commit one character of the highlighted candidate.

local kAccepted, kNoop = 1, 2  -- the results a processor returns

local function first_char(text)
  return text:match("^[%z\1-\127\194-\244][\128-\191]*") or ""
end

local function last_char(text)
  return text:match("[%z\1-\127\194-\244][\128-\191]*$") or ""
end

local function init(env)
  env.recognizer = Component.Processor(env.engine, "", "recognizer")
  env.speller = Component.Processor(env.engine, "", "speller")
end

local function func(key, env)
  if key:release() or key:alt() or key:super() then return kNoop end
  local context = env.engine.context
  local name = key:repr()
  if (name == "F34" or name == "F35") and context:has_menu() then
    local cand = context:get_selected_candidate()
    local text = cand and cand.text or ""
    local char = name == "F34" and first_char(text) or last_char(text)
    if char == "" then return kNoop end
    env.engine:commit_text(char)
    context:clear()
    return kAccepted
  end
  if (name == "semicolon" or name == "apostrophe") and not key:ctrl()
      and context:is_composing() and not context:get_option("ascii_mode") then
    if env.recognizer:process_key_event(key) == kAccepted then return kAccepted end
    if env.speller:process_key_event(key) == kAccepted then return kAccepted end
  end
  return kNoop
end

return { init = init, func = func }
