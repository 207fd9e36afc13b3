// The header document: which element and attribute give each field, version packing,
// fields that do not fit, malformed documents, and documents made to hang or crash the
// XML parser.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "skins/skin_header.h"
#include "tests/skins/fixtures.h"

namespace {

using namespace skins;
using skin_test::HeaderXml;
using skin_test::Repeat;
using SkinUtility::CSkinHeaderReader;

HeaderParse Parse(const std::string& document, CSkinHeaderReader* header) {
  return ParseSkinHeaderDocument(reinterpret_cast<const std::uint8_t*>(document.data()),
                                 document.size(), header);
}

TEST(HeaderDocument, FieldsComeFromTheFirstChildOfTheirName) {
  struct Case {
    const char* what;
    std::string document;
    std::uint32_t version;
    std::string name;
    std::string guid;
  };
  const Case cases[] = {
      {"version 2.5", HeaderXml({{"name", "a"}}, "skin", "2.5"), 0x00020005, "a", ""},
      {"version 3", HeaderXml({{"name", "a"}}, "skin", "3"), 0x00030000, "a", ""},
      {"no version", HeaderXml({{"name", "a"}}, "skin", ""), 0, "a", ""},
      {"empty version", "<skin version=\"\"><name value=\"a\"/></skin>", 0, "a", ""},
      {"version that does not parse", HeaderXml({}, "skin", "x.7"), 0, "", ""},
      {"minor that does not parse", HeaderXml({}, "skin", "4.x"), 0x00040000, "", ""},
      {"parts cut to 16 bits", HeaderXml({}, "skin", "65537.65538"), 0x00010002, "", ""},
      {"first name wins", HeaderXml({{"name", "first"}, {"guid", "{G}"}, {"name", "second"}}),
       0x00010000, "first", "{G}"},
      {"any header element name", HeaderXml({{"name", "x"}}, "whatever", "1.2"), 0x00010002, "x",
       ""},
      {"comment and declaration first",
       "<?xml version=\"1.0\"?><!-- made by hand --><s version=\"1.1\"><name value=\"c\"/></s>",
       0x00010001, "c", ""},
      {"element without value", "<skin><name/><guid value=\"{G}\"/></skin>", 0, "", "{G}"},
      {"nested deeper is not a field", "<skin><x><name value=\"deep\"/></x></skin>", 0, "", ""},
      {"element names are case sensitive", "<skin><NAME value=\"n\"/></skin>", 0, "", ""},
      {"malformed: fields before the error stay",
       "<skin version=\"1.0\"><name value=\"kept\"/><guid value=\"{G}\"/><broken <", 0x00010000,
       "kept", "{G}"},
      {"63 units fit", HeaderXml({{"name", Repeat("字", 63)}}), 0x00010000, Repeat("字", 63), ""},
      {"64 units are cut to 63", HeaderXml({{"name", Repeat("字", 64)}}), 0x00010000,
       Repeat("字", 63), ""},
      {"a surrogate pair is not split", HeaderXml({{"name", Repeat("a", 62) + "\xF0\x9F\x98\x80"}}),
       0x00010000, Repeat("a", 62), ""},
      {"invalid UTF-8 becomes U+FFFD",
       HeaderXml({{"name",
                   "a\xFF"
                   "b"}}),
       0x00010000,
       "a\xEF\xBF\xBD"
       "b",
       ""},
      {"no element at all", "just text", 0, "", ""},
      {"cut at a NUL byte",
       std::string("<skin version=\"5\"><name value=\"n\"/>") + '\0' +
           "<guid value=\"{hidden}\"/></skin>",
       0x00050000, "n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CSkinHeaderReader header;
    EXPECT_EQ(Parse(c.document, &header), HeaderParse::kFilled);
    EXPECT_EQ(header.version, c.version);
    EXPECT_EQ(header.name, c.name);
    EXPECT_EQ(header.guid, c.guid);
  }
}

TEST(HeaderDocument, TheDescriptionHoldsTwiceAsMuch) {
  CSkinHeaderReader header;
  Parse(HeaderXml({{"discrip", Repeat("字", 200)}, {"author", Repeat("字", 200)}}), &header);
  EXPECT_EQ(header.description, Repeat("字", 127));
  EXPECT_EQ(header.author, Repeat("字", 63));
}

// Runs `work` in a child process; its exit code, or -signal when a signal ended it (a
// crash, or SIGALRM when it ran for more than 20 seconds: a hang).
int RunInChild(const std::function<int()>& work) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    _exit(work());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(HeaderDocument, DocumentsMadeToHangOrCrashTheParserDoNeither) {
  struct Case {
    const char* what;
    std::string document;
    HeaderParse result;
    std::string name;  // the name field afterwards
  };
  auto nested = [](std::size_t depth, const std::string& open) {
    std::string document = "<skin><name value=\"n\"/>";
    for (std::size_t i = 0; i < depth; ++i) document += open;
    return document;
  };
  auto many_attributes = [](std::size_t count) {
    std::string document = "<skin><name value=\"n\"/><a ";
    char attribute[32];
    for (std::size_t i = 0; i < count; ++i) {
      std::snprintf(attribute, sizeof attribute, "a%zx='' ", i);
      document += attribute;
    }
    return document + "/></skin>";
  };
  const Case cases[] = {
      // TinyXML 2.6.2 loops forever on 0xEF followed by a NUL while it counts columns.
      {"0xEF then NUL", std::string("\xEF\0", 2), HeaderParse::kFilled, ""},
      {"0xEF at the end of the text", "<skin><name value=\"n\"/>\xEF", HeaderParse::kFilled, "n"},
      {"0xEF 0xBB then NUL in an element", std::string("<skin><name value=\"n\"/><\xEF\xBB") + '\0',
       HeaderParse::kFilled, "n"},
      {"declaration ended by NUL", std::string("<?xml \0", 7), HeaderParse::kFilled, ""},
      // TinyXML steps over a whole UTF-8 sequence from its lead byte, past the end of a text
      // that ends on one (valgrind sees the reads after the block).
      {"value ends on a 3-byte lead", "<skin><guid value=\"{X}\"/><name value=\"\xe7",
       HeaderParse::kFilled, ""},
      {"value ends on a 4-byte lead", "<skin><name value=\"\xf0", HeaderParse::kFilled, ""},
      {"value ends on 0xEF", "<skin><name value=\"\xef", HeaderParse::kFilled, ""},
      {"value ends on 0xEF 0xBB", "<skin><name value=\"\xef\xbb", HeaderParse::kFilled, ""},
      {"element name ends on a lead", "<skin><name value=\"n\"/><\xf0", HeaderParse::kFilled, "n"},
      {"text ends on a lead", "<skin><name value=\"n\"/>\xe7", HeaderParse::kFilled, "n"},
      // Each level of nesting is one recursion of the parser: 300000 levels overflow any
      // stack, while the document stays under the size limit.
      {"nested 300000 deep", nested(300000, "<a>"), HeaderParse::kRefused, ""},
      {"nested deep behind quotes and comments", nested(40000, "<a b=\"/>\"><!-- </a> -->"),
       HeaderParse::kRefused, ""},
      {"as many elements as allowed", nested(kMaxHeaderElements - 2, "<a>"), HeaderParse::kFilled,
       "n"},
      {"one element too many", nested(kMaxHeaderElements - 1, "<a/>"), HeaderParse::kRefused, ""},
      // The parser compares each attribute with all earlier ones of its element.
      {"a hundred thousand attributes", many_attributes(100000), HeaderParse::kRefused, ""},
      {"as many attributes as allowed", many_attributes(kMaxHeaderAttributes - 1),
       HeaderParse::kFilled, "n"},
      {"larger than the size limit", "<skin>" + std::string(kMaxHeaderSize, ' ') + "</skin>",
       HeaderParse::kRefused, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int code = RunInChild([&] {
      CSkinHeaderReader header;
      HeaderParse result = Parse(c.document, &header);
      return result == c.result && header.name == c.name ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << "1: unexpected result; negative: ended by signal " << -code;
  }
}

}  // namespace
