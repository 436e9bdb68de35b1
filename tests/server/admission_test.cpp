// The edge's admission counts and the client address behind a trusted proxy, without sockets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/net/admission.h"

namespace qv::server {
namespace {

using V = Admission::Verdict;

TEST(Admission, CountsInTotalAndPerAddressAndGivesPlacesBack) {
  Admission a(3, 2);
  EXPECT_EQ(a.admit("10.0.0.1"), V::Admitted);
  EXPECT_EQ(a.admit("10.0.0.1"), V::Admitted);
  EXPECT_EQ(a.admit("10.0.0.1"), V::AddressFull);
  EXPECT_EQ(a.admit("10.0.0.2"), V::Admitted);
  EXPECT_EQ(a.admit("10.0.0.3"), V::ServerFull);
  EXPECT_EQ(a.total(), 3u);
  a.release("10.0.0.1");
  EXPECT_EQ(a.admit("10.0.0.1"), V::Admitted);
  a.release("10.0.0.1");
  a.release("10.0.0.1");
  a.release("10.0.0.2");
  EXPECT_EQ(a.total(), 0u);
  EXPECT_EQ(a.addresses(), 0u) << "an address with no connection leaves no entry";
}

TEST(Admission, AProxysSocketsMoveUnderTheirClientOnceItIsKnown) {
  Admission a(10, 1);
  // The proxy's sockets count in the total only, then under the address it names.
  EXPECT_EQ(a.admit(""), V::Admitted);
  EXPECT_EQ(a.admit(""), V::Admitted);
  EXPECT_TRUE(a.move("", "198.51.100.4"));
  EXPECT_FALSE(a.move("", "198.51.100.4")) << "the client holds its maximum";
  EXPECT_TRUE(a.move("", "198.51.100.5"));
  EXPECT_EQ(a.total(), 2u);
  a.release("198.51.100.4");
  a.release("198.51.100.5");
  EXPECT_EQ(a.total(), 0u);
  EXPECT_EQ(a.addresses(), 0u);
}

TEST(ClientAddress, OnlyATrustedProxysLastForwardedEntryIsBelieved) {
  const std::vector<std::string> proxies = {"10.0.0.9", "::1"};
  const std::string too_long(60, '1');
  struct Case {
    const char* peer;
    const char* forwarded;
    const char* expect;
  };
  const std::vector<Case> cases = {
      {"203.0.113.1", "198.51.100.1", "203.0.113.1"},            // not a proxy: the header is the client's word
      {"10.0.0.9", "", "10.0.0.9"},                              // a proxy that names nobody
      {"10.0.0.9", "198.51.100.1", "198.51.100.1"},              // a proxy's client
      {"10.0.0.9", "1.2.3.4, 198.51.100.1", "198.51.100.1"},     // earlier entries are forgeable
      {"10.0.0.9", " 198.51.100.1 ", "198.51.100.1"},            // spaces
      {"::1", "2001:db8::7", "2001:db8::7"},                     // IPv6
      {"10.0.0.9", "198.51.100.1, not-an-address", "10.0.0.9"},  // junk: the proxy's own
      {"10.0.0.9", too_long.c_str(), "10.0.0.9"},                // too long to be one
  };
  for (const Case& c : cases) EXPECT_EQ(client_address(c.peer, proxies, c.forwarded), c.expect) << c.forwarded;
  EXPECT_EQ(client_address("10.0.0.9", {}, "198.51.100.1"), "10.0.0.9") << "trusting none is the default";
}

}  // namespace
}  // namespace qv::server
