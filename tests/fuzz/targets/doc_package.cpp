// The compound-document package reader over arbitrary bytes.
#include "skins/doc_parser.h"
#include "skins/smart_object.h"
#include "tests/fuzz/targets/package_common.h"

// Only a parser that reports itself valid goes through the shared entry reads; construction alone
// still runs over any bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skins::CSmartPtr<skins::CDBDocParser> parser(new skins::CDBDocParser(data, size));
  if (parser->IsValid()) fuzz::ReadEntries(parser.get());
  return 0;
}
