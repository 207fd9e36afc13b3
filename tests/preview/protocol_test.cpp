// The preview's line protocol: what goes through it comes back the same, and what is not a
// request is refused with a reason.
#include "preview/protocol.h"

#include <gtest/gtest.h>

namespace {

using preview::Request;

TEST(ProtocolTest, RequestsAndSnapshotsSurviveTheLine) {
  Request open;
  open.op = Request::Op::kOpen;
  open.id = 7;
  open.user_dir = "/home/我的 文件夹/TovirInput";
  open.scratch_dir = "/tmp/s";
  open.shared_dir = "/opt/data";
  open.keep_deployed = true;
  // The texts hold quotes, a backslash sequence, a real newline and an empty text, so the encoder
  // must escape them to pass the one-line check below.
  open.files = {{"pinyin.custom.yaml", "patch:\n  \"a/b\": \"引号\\\" \\n\"\n"},
                {"x.custom.yaml", ""}};
  // The decoder is given the line without its newline, the form in which LineBuffer::Next hands
  // lines out.
  const std::string line = preview::EncodeRequest(open);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);  // one line, whatever the texts hold
  std::string error;
  auto back = preview::DecodeRequest(line.substr(0, line.size() - 1), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->op, Request::Op::kOpen);
  EXPECT_EQ(back->id, 7);
  EXPECT_EQ(back->user_dir, open.user_dir);
  EXPECT_TRUE(back->keep_deployed);
  EXPECT_EQ(back->files, open.files);

  preview::Snapshot s;
  s.id = 9;
  s.op = Request::Op::kKey;
  s.taken = true;
  s.preedit = "zhong guo";
  s.cursor = 9;
  // Both an empty comment and a non-ASCII one must come back intact.
  s.candidates = {{"中国", ""}, {"种过", "zhòng guò"}};
  s.schemas = {{"vexo_pinyin", "墨川拼音"}};
  s.page = 2;
  s.last_page = false;
  s.deploy_errors = {"a: b"};
  s.deploy_ms = 12.5;
  auto s2 = preview::DecodeSnapshot(preview::EncodeSnapshot(s), &error);
  ASSERT_TRUE(s2) << error;
  EXPECT_EQ(s2->op, Request::Op::kKey);
  EXPECT_TRUE(s2->taken);
  EXPECT_EQ(s2->preedit, "zhong guo");
  ASSERT_EQ(s2->candidates.size(), 2u);
  EXPECT_EQ(s2->candidates[1].comment, "zhòng guò");
  EXPECT_EQ(s2->schemas, s.schemas);
  EXPECT_EQ(s2->page, 2);
  EXPECT_FALSE(s2->last_page);
  EXPECT_EQ(s2->deploy_errors, s.deploy_errors);
  EXPECT_DOUBLE_EQ(s2->deploy_ms, 12.5);
}

TEST(ProtocolTest, MalformedRequestsAreRefusedWithAReason) {
  // Each line fails differently: empty, not JSON, not an object, no op, unknown op, op not a
  // string, key code as a string or in exponent form, files not an array, file name not a string,
  // keep_deployed not a boolean.
  const char* lines[] = {
      "",
      "not json",
      "[1, 2]",
      "{\"id\": 1}",
      "{\"op\": \"dance\"}",
      "{\"op\": 3}",
      "{\"op\": \"key\", \"code\": \"65\"}",
      "{\"op\": \"key\", \"code\": 1e3}",
      "{\"op\": \"apply\", \"files\": {\"name\": \"a\"}}",
      "{\"op\": \"apply\", \"files\": [{\"name\": 1, \"text\": \"\"}]}",
      "{\"op\": \"open\", \"keep_deployed\": \"yes\"}",
  };
  for (const char* line : lines) {
    std::string error;
    EXPECT_FALSE(preview::DecodeRequest(line, &error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

TEST(ProtocolTest, LineBufferJoinsPiecesAndDropsOverlongLines) {
  preview::LineBuffer buffer;
  buffer.Append("ab", 2);
  EXPECT_FALSE(buffer.Next());
  buffer.Append("c\nd\n", 4);
  EXPECT_EQ(buffer.Next(), "abc");
  EXPECT_EQ(buffer.Next(), "d");
  EXPECT_FALSE(buffer.Next());

  const std::string chunk(1 << 20, 'x');
  // Feeds 1 MiB chunks until more than kMaxLineBytes have arrived with no newline; no line comes
  // out meanwhile.
  for (std::size_t sent = 0; sent <= preview::kMaxLineBytes; sent += chunk.size()) {
    buffer.Append(chunk.data(), chunk.size());
    EXPECT_FALSE(buffer.Next());
  }
  // "tail\n" ends the overlong line, so it is dropped whole and counted once, and the line after
  // it comes out normally.
  buffer.Append("tail\nnext\n", 10);
  EXPECT_EQ(buffer.Next(), "next");
  EXPECT_EQ(buffer.dropped(), 1u);
}

}  // namespace
