/*
 * Checks the feedback address for a language and the tracking parameters added to a link. The
 * addresses use a site, id and version taken from the spec, and the parameter values pass through
 * query encoding, which is also tested alone.
 */
#include "analytics/links.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace tolvar {
namespace {

const AppSpec kSpec = test::clarvoSpec();

TEST(FeedbackUrl, EnglishHasNoLanguageLevel) {
  EXPECT_EQ(tolvarFeedbackUrl(kSpec, TolvarLocale::en), "https://tolvar.example/feedback/");
  EXPECT_EQ(tolvarFeedbackUrl(kSpec, TolvarLocale::de), "https://tolvar.example/de/feedback/");
}

TEST(FeedbackUrl, TrailingSlashesOfTheSiteAreDropped) {
  AppSpec spec = kSpec;
  spec.website = "https://tolvar.example///";
  EXPECT_EQ(tolvarFeedbackUrl(spec, TolvarLocale::ko), "https://tolvar.example/ko/feedback/");
}

TEST(TrackedUrl, AppendsTheThreeParameters) {
  // The separator depends on the link: this one has no query yet and gets "?", while the next
  // already holds "?a=1" and gets "&".
  EXPECT_EQ(tolvarTrackedUrl(kSpec, tolvarFeedbackUrl(kSpec, TolvarLocale::en), "footer"),
            "https://tolvar.example/feedback/?utm_source=clarvo&utm_medium=footer&utm_campaign=v0.1.0");
  EXPECT_EQ(tolvarTrackedUrl(kSpec, "https://tolvar.example/?a=1", "about"),
            "https://tolvar.example/?a=1&utm_source=clarvo&utm_medium=about&utm_campaign=v0.1.0");
}

TEST(TrackedUrl, EncodesEachValueAsAQueryComponent) {
  AppSpec spec = kSpec;
  spec.id = "my app";
  spec.version = "1.0 beta+ü";
  // A space becomes "+", so a literal plus must become %2B to stay distinct. The ü is encoded as
  // its two UTF-8 bytes, C3 and BC.
  EXPECT_EQ(tolvarTrackedUrl(spec, "s", "a&b=c"),
            "s?utm_source=my+app&utm_medium=a%26b%3Dc&utm_campaign=v1.0+beta%2B%C3%BC");
}

TEST(EncodeQueryComponent, KeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(encodeQueryComponent("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(encodeQueryComponent(" /?#%*\x7f"), "+%2F%3F%23%25%2A%7F");
  EXPECT_EQ(encodeQueryComponent("日"), "%E6%97%A5");
  EXPECT_EQ(encodeQueryComponent(""), "");
}

}  // namespace
}  // namespace tolvar
