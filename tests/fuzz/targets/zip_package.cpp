// The zip package reader over arbitrary bytes.
#include "skins/smart_object.h"
#include "skins/zip_parser.h"
#include "tests/fuzz/targets/package_common.h"

// As in the compound-document target, only a parser that reports itself valid is read entry by
// entry; construction runs over any bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skins::CSmartPtr<skins::CDBZipParser> parser(new skins::CDBZipParser(data, size));
  if (parser->IsValid()) fuzz::ReadEntries(parser.get());
  return 0;
}
