/*
 * Checks over HTTP that the settings file and the promo pictures are served, and that paths which
 * do not name a picture in the promo folder answer 404. The fixture lays out the files first and
 * then starts the server, so the tests just send requests.
 */
#include <fstream>

#include "ServicesFixture.h"
#include "server/PromoPictures.h"

namespace {

class Files : public ServicesFixture {
 protected:
  // The configuration and files have to be in place before Start, which comes last.
  void SetUp() override {
    ServicesFixture::SetUp();
    config.adsSettingsFile = std::string(INCHWORM_SOURCE_DIR) + "/assets/ads/settings.xml";
    config.promoDir = (dir / "promo").string();
    services::PromoPictures::EnsureSamples(config.promoDir);
    std::ofstream(dir / "outside.png") << "not for you";
    std::filesystem::create_symlink(dir / "outside.png", dir / "promo" / "link.png");
    Start();
  }
};

TEST_F(Files, AdsSettingsAreServedWhateverTheQuery) {
  for (const std::string path : {"/ads/settings", "/ads/settings?package=org.example.worm&market=android"}) {
    const Answer a = Get(path);
    EXPECT_EQ(a.status, 200) << path;
    EXPECT_NE(a.body.find("<META>"), std::string::npos);
    EXPECT_NE(a.body.find("<SHOWADS>"), std::string::npos);
  }
}

TEST_F(Files, MissingAdsSettingsAnswer404) {
  // Restart with a settings file that does not exist.
  TearDown();
  // The base SetUp is called because Files::SetUp would start a server with the existing settings
  // file again.
  ServicesFixture::SetUp();
  config.adsSettingsFile = (dir / "none.xml").string();
  Start();
  EXPECT_EQ(Get("/ads/settings").status, 404);
}

TEST_F(Files, PromoPicturesComeOnlyFromTheFolder) {
  for (const std::string name : {"horizontal", "vertical"}) {
    const Answer a = Get("/promo/" + name + ".png?package=org.example.worm&market=android");
    ASSERT_EQ(a.status, 200) << name;
    EXPECT_EQ(a.body.substr(0, 8), "\x89PNG\r\n\x1A\n") << name;
  }
  // outside.png really exists beside the folder, so following link.png or either .. path would
  // find a file and not answer 404.
  for (const std::string path : {"/promo/missing.png", "/promo/..%2Foutside.png", "/promo/../outside.png",
                                 "/promo/a.b.png", "/promo/.png", "/promo/link.png", "/promo/horizontal.PNG"}) {
    EXPECT_EQ(Get(path).status, 404) << path;
  }
  EXPECT_EQ(Get("/promo/" + std::string(65, 'a') + ".png").status, 404);
}

}  // namespace
