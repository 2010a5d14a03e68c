// Taking the credentials out of a request address as the poll builds it.
#include <gtest/gtest.h>

#include "monitor/fetch_address.h"

namespace verdalin {

TEST(SplitFetchAddress, TakesOrdinaryCredentialsOut) {
  auto target = SplitFetchAddress("http://admin:secret@192.0.2.1/state.html?x=1");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->url, "http://192.0.2.1/state.html?x=1");
  EXPECT_TRUE(target->has_credentials);
  EXPECT_EQ(target->user, "admin");
  EXPECT_EQ(target->password, "secret");

  target = SplitFetchAddress("HTTPS://u@gw:8443");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->url, "https://gw:8443");
  EXPECT_EQ(target->user, "u");
  EXPECT_EQ(target->password, "");
}

TEST(SplitFetchAddress, UserEndsAtFirstColonPasswordAtLastAt) {
  auto target = SplitFetchAddress("hTTp://ad min:p:a@s/s#w%20 x@gw:8080/page#top");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->url, "http://gw:8080/page#top");
  EXPECT_EQ(target->user, "ad min");
  EXPECT_EQ(target->password, "p:a@s/s#w%20 x");

  target = SplitFetchAddress("http://a@b/c#%41:@@gw");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->user, "a@b/c#%41");
  EXPECT_EQ(target->password, "@");
  EXPECT_EQ(target->url, "http://gw");
}

TEST(SplitFetchAddress, EmptyOrMissingCredentialsSendNone) {
  for (const char* address : {"http://:@gw/", "http://gw/", "http://@gw/"}) {
    auto target = SplitFetchAddress(address);
    ASSERT_TRUE(target) << address;
    EXPECT_FALSE(target->has_credentials) << address;
    EXPECT_EQ(target->url, "http://gw/") << address;
  }
}

TEST(SplitFetchAddress, RefusesAddressesWithoutHttpScheme) {
  for (const char* address : {"", "http:/", "gw/status.html", "ftp://a:b@gw/", "httpx://gw"}) {
    EXPECT_FALSE(SplitFetchAddress(address)) << address;
  }
}

}  // namespace verdalin
