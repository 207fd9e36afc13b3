/*
 * Tests how a feedback link is built from a template whose %s placeholders are filled by version,
 * machine id and product. It also checks that OpenFeedbackPage passes the filled link, with this
 * machine's id, to the shell.
 */
#include "diagnostics/feedback.h"

#include <gtest/gtest.h>

#include "diagnostics/machine_identity.h"
#include "tests/support/ui_support.h"

namespace {

struct LinkCase {
  const char* name;
  const char* url_template;
  const char* version;
  std::string link;
};

// Each LinkCase gives a template, a version and the link expected for a fixed id of 32 hex digits.
class FeedbackLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(FeedbackLinkTest, FillsVersionIdentifierAndProduct) {
  const auto& c = GetParam();
  // Placeholders are filled in order: a template with only two %s gets no product, and an empty
  // version leaves ver= empty.
  EXPECT_EQ(
      diagnostics::FeedbackLink(c.url_template, c.version, "0123456789abcdef0123456789abcdef"),
      c.link);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, FeedbackLinkTest,
    testing::Values(
        LinkCase{"WithProduct", "https://h.example/feedback.html?ver=%s&id=%s&product=%s",
                 "1.0.0.271",
                 "https://h.example/feedback.html?ver=1.0.0.271&id="
                 "0123456789abcdef0123456789abcdef&product=TovirInput"},
        LinkCase{"NoServiceVersion", "https://h.example/feedback.html?ver=%s&id=%s&product=%s", "",
                 "https://h.example/feedback.html?ver=&id=0123456789abcdef0123456789abcdef"
                 "&product=TovirInput"},
        LinkCase{"WithoutProduct", "https://h.example/feedback.html?ver=%s&id=%s", "2.1.0.5",
                 "https://h.example/feedback.html?ver=2.1.0.5&id="
                 "0123456789abcdef0123456789abcdef"},
        // Other percent signs of a link are not placeholders.
        LinkCase{"EscapedCharacters", "https://h.example/a%20b.html?ver=%s&id=%s&x=100%", "1.0",
                 "https://h.example/a%20b.html?ver=1.0&id=0123456789abcdef0123456789abcdef"
                 "&x=100%"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(OpenFeedbackPage, OpensTheLinkWithThisMachinesIdentifier) {
  // Collects the links opened while it lives; they are read back through Opened().
  testing_support::RecordingShell shell;
  EXPECT_TRUE(diagnostics::OpenFeedbackPage(
      "https://h.example/feedback.html?ver=%s&id=%s&product=%s", "1.0.0.271"));
  ASSERT_EQ(shell.Opened().size(), 1u);
  EXPECT_EQ(shell.Opened()[0], "https://h.example/feedback.html?ver=1.0.0.271&id=" +
                                   diagnostics::GetMachineId() + "&product=TovirInput");
}

}  // namespace
