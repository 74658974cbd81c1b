#include "channel/Traffic.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>

#include "channel/Random.h"
#include "render/MorseTable.h"

namespace vardoke::channel {
namespace {

TEST(TrafficTest, CallSignsLookLikeCallSigns) {
  const std::regex call("[0-9]?[A-Z]{1,2}[0-9]?[0-9][A-Z]{1,3}");
  for (std::uint64_t k = 0; k < 500; ++k) {
    const std::string c = CallSign(StreamKey(1, k));
    EXPECT_TRUE(std::regex_match(c, call)) << c;
  }
  EXPECT_EQ(CallSign(77), CallSign(77));
}

TEST(TrafficTest, MessagesAreSendableAndCarryTheCall) {
  for (const Traffic traffic : {Traffic::kQso, Traffic::kPileUp}) {
    int withCall = 0;
    for (std::uint64_t k = 0; k < 300; ++k) {
      const std::string m = TrafficMessage(traffic, "UA3ABC", StreamKey(2, k));
      ASSERT_FALSE(m.empty());
      EXPECT_EQ(m.back(), ' ');
      EXPECT_EQ(m.find("  "), std::string::npos) << m;
      for (const char c : m) {
        EXPECT_FALSE(render::MorseCodeFor(static_cast<unsigned char>(c)).empty()) << m;
      }
      withCall += m.find("UA3ABC") != std::string::npos ? 1 : 0;
      const double pause = PauseAfterMessage(traffic, StreamKey(2, k));
      EXPECT_GT(pause, 0.2);
      EXPECT_LT(pause, 6);
    }
    EXPECT_GT(withCall, 150) << "most messages name the station";
  }
}

}  // namespace
}  // namespace vardoke::channel
