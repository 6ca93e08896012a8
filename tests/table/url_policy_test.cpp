// Server-supplied addresses: only http and https open, by the launcher, and
// only when the player clicks the award panel with the prize on.
#include "game/table/url_policy.h"

#include "platform/shell.h"
#include "tests/table/table_fixture.h"

namespace {

using AwardClick = TableTest;

TEST_F(AwardClick, ThePrizeAddressOpensOnlyWhenThePrizeIsOn) {
  std::vector<std::string> opened;
  WebAddressLauncher old = SetWebAddressLauncher([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  proto::TableSettings s;
  s.prizeOn = 0;
  s.prizeUrl = "http://prize.example/claim";
  ASSERT_EQ(Send(s), 1);
  table->OnNotify(table->m_pAward, kNotifyLButton, 0, 1);
  EXPECT_TRUE(opened.empty());
  s.prizeOn = 1;
  ASSERT_EQ(Send(s), 1);
  table->OnNotify(table->m_pAward, kNotifyLButton, 0, 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "http://prize.example/claim");
  // Anything else from the server is refused, also through the help address.
  s.prizeUrl = "file:///home";
  ASSERT_EQ(Send(s), 1);
  table->OnNotify(table->m_pAward, kNotifyLButton, 0, 1);
  table->OpenUrl("smb://share");
  table->OpenUrl("https://help.example/");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "https://help.example/");
  SetWebAddressLauncher(old);
}

// Without a launcher set, an accepted address goes to the platform's opener,
// which the headless backend records instead of starting a browser.
TEST_F(AwardClick, TheDefaultLauncherIsThePlatformsOpener) {
  plat::headless::ClearOpenedUrls();
  table->OpenUrl("https://help.example/page");
  table->OpenUrl("file:///home");
  ASSERT_EQ(plat::headless::OpenedUrls().size(), 1u);
  EXPECT_EQ(plat::headless::OpenedUrls()[0], "https://help.example/page");
  plat::headless::ClearOpenedUrls();
}

}  // namespace
