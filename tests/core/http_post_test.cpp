// The webhook POST (the platform transport under the rule book), alone and behind the sender,
// against the fake gateway's receiver.
#include <gtest/gtest.h>

#include <atomic>

#include "export/webhook.h"
#include "fakes/fake_gateway.h"

namespace verdalin {
namespace {

class HttpPost : public FakeGatewayTest {
 protected:
  static PostResult PostTo(const std::string& url, const std::string& body,
                           const FetchLimits& limits = {}) {
    CancelToken never;
    return MakePlatformHttpPoster(limits)->Post(url, body, never);
  }
  // The receiver's JSON list of the bodies posted under `tag`.
  std::string Received(const std::string& tag) const {
    return Fetch(Url("/_control/hooks?tag=" + tag));
  }
  // The receiver's list of these bodies: it escapes quotes and backslashes (the bodies hold no
  // control characters).
  static std::string ListOf(std::initializer_list<std::string> bodies) {
    std::string list = "[";
    for (const std::string& body : bodies) {
      list += list.size() == 1 ? "\"" : ", \"";
      for (char c : body) list += c == '"' || c == '\\' ? std::string{'\\', c} : std::string(1, c);
      list += '"';
    }
    return list + "]";
  }
  const WebhookMessage message{"2026/12/07 10:00:09", "SYNC_LOST", "at=\"x\"", "LiveBox \xE9t\xE9",
                               std::string("line\n\x01 \\ ", 10) + std::string(20000, 'x')};
};

// Neither the credentials inside the address nor those the gateway got earlier in the process
// go to the receiver. (Wine's WinInet gives a server's Basic credentials again to the same host
// and port whatever the flags say, so the receiver here is the gateway's second port.)
TEST_F(HttpPost, TheBodyArrivesByteForByteAsJsonWithoutCredentials) {
  FetchAs(Url("/inventel?tag=before"), "admin", "admin");
  const std::string second = Fetch(Url("/_control/second-port"));
  const std::string body = WebhookBody(message);
  const PostResult result = PostTo("http://admin:admin@127.0.0.1:" + second + "/_hook/whole", body);
  EXPECT_EQ(result.error, PostError::kNone);
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(Received("whole"), ListOf({body}));
  EXPECT_EQ(LastRequest("whole", "content_type"), "application/json");
  EXPECT_EQ(LastRequest("whole", "agent"), "QX@INET");
  EXPECT_EQ(LastRequest("whole", "present"), "no");
}

TEST_F(HttpPost, AnAnswerOutside2xxIsItsStatusAndARedirectIsNotFollowed) {
  const PostResult failed = PostTo(Url("/_hook500/e500"), "{}");
  EXPECT_EQ(failed.error, PostError::kNone);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(Received("e500"), "[\"{}\"]");  // once
  EXPECT_EQ(PostTo(Url("/_hookmoved/away"), "{}").status, 302);
  EXPECT_EQ(Received("away-moved"), "[]");
}

TEST_F(HttpPost, ASilentReceiverEndsAtTheTimeLimit) {
  for (const std::string& path : {"/_hookhang/hang", "/_hookslow/slow?delay=30"}) {
    PostResult result;
    const long long spent =
        MillisecondsOf([&] { result = PostTo(Url(path), "{}", ShortLimits()); });
    EXPECT_EQ(result.error, PostError::kTimedOut) << path;
    EXPECT_GE(spent, 900) << path;
    EXPECT_LT(spent, 4000) << path;
  }
  FetchLimits limits = ShortLimits();
  limits.total_timeout = std::chrono::milliseconds(3000);
  EXPECT_EQ(PostTo(Url("/_hookslow/late?delay=0.3"), "{}", limits).status, 200);
}

TEST_F(HttpPost, UnreachableOrNotHttpAddressesFailAtOnce) {
  PostResult result;
  const long long spent = MillisecondsOf([&] { result = PostTo("http://127.0.0.1:1/x", "{}"); });
  EXPECT_EQ(result.error, PostError::kUnreachable);
  EXPECT_LT(spent, 3000);
  for (const std::string& url : {"ftp://127.0.0.1:" + port_ + "/_hook/other",
                                 "127.0.0.1:" + port_ + "/_hook/other", std::string("http://")})
    EXPECT_EQ(PostTo(url, "{}").error, PostError::kNotHttp) << url;
  EXPECT_EQ(Received("other"), "[]");
}

// The whole way: a failure wakes the owner, the messages arrive in the order sent, and the end
// does not wait for a silent receiver (under Wine its POST is left behind: WinInet cannot break
// a blocked call).
TEST_F(HttpPost, TheSenderPostsThroughThePlatformClient) {
  std::atomic<int> wakes{0};
  WebhookSender sender(MakePlatformHttpPoster({}), [&wakes] { ++wakes; });
  WebhookMessage second = message;
  second.event = "SYNC_BACK";
  sender.Send(Url("/_hook500/both"), message);
  sender.Send(Url("/_hook/both"), second);
  sender.Send(Url("/_hookhang/both"), message);
  const std::string three =
      ListOf({WebhookBody(message), WebhookBody(second), WebhookBody(message)});
  EXPECT_TRUE(WaitUntil([&] { return Received("both") == three; })) << Received("both");
  bool stopped = false;
  EXPECT_LT(MillisecondsOf([&] { stopped = sender.Stop(); }), 1500);
#ifndef _WIN32
  EXPECT_TRUE(stopped);  // libcurl's wait was broken by the cancel
#endif
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(WebhookFailureDetail(sender.TakeFailures()), "reason=status_500 count=1");
}

}  // namespace
}  // namespace verdalin
