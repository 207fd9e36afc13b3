-- Hides candidates with characters of the CJK extension blocks unless the switch
-- "extended_charset" is on: `lua_filter@*tovir_charset`. The user's phrases (type
-- "tovir_phrase") are shown as they are.

local function is_extended(code)
  return (code >= 0x3400 and code <= 0x4DBF)     -- Extension A
      or (code >= 0x20000 and code <= 0x2A6DF)   -- Extension B
      or (code >= 0x2A700 and code <= 0x2EBEF)   -- Extensions C to F
      or (code >= 0x2F800 and code <= 0x2FA1F)   -- Compatibility Ideographs Supplement
      or (code >= 0x30000 and code <= 0x323AF)   -- Extensions G and H
end

local function has_extended(text)
  local ok, found = pcall(function()
    for _, code in utf8.codes(text) do
      if is_extended(code) then return true end
    end
    return false
  end)
  return ok and found
end

local function filter(input, env)
  local offered = env.engine.context:get_option("extended_charset")
  for cand in input:iter() do
    if offered or cand.type == "tovir_phrase" or not has_extended(cand.text) then yield(cand) end
  end
end

return filter
