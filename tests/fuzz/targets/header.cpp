// The header document "skin.xml": whatever the bytes, every field of the record is UTF-8
// that fits its field (terminator included).
#include <cstring>
#include <vector>

#include "base/utf16.h"
#include "skins/skin_header.h"
#include "skins/skin_info.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckField(const std::string& value, std::size_t capacity, const char* what) {
  fuzz::Check(base::IsUtf8(value), what);
  fuzz::Check(base::Utf8ToUtf16Lossy(value).size() < capacity, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The document in a block of exactly its size: the parser must not need a terminator.
  std::vector<std::uint8_t> document(data, data + size);
  skins::SkinUtility::CSkinHeaderReader header;
  if (skins::ParseSkinHeaderDocument(document.data(), document.size(), &header) !=
      skins::HeaderParse::kFilled) {
    return 0;
  }
  CheckField(header.name, skins::kNameCapacity, "name does not fit");
  CheckField(header.author, skins::kTextCapacity, "author does not fit");
  CheckField(header.time, skins::kTimeCapacity, "time does not fit");
  CheckField(header.email, skins::kTextCapacity, "email does not fit");
  CheckField(header.version_text, skins::kTextCapacity, "version text does not fit");
  CheckField(header.description, skins::kDescriptionCapacity, "description does not fit");
  CheckField(header.guid, skins::kGuidCapacity, "guid does not fit");
  CheckField(header.account, skins::kTextCapacity, "account does not fit");
  return 0;
}
