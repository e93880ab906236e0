/*
 * Checks how the remote ads settings are parsed, applied, cached and looked up, and how the
 * downloader under them shares, retries and logs its work. Parsing tests hand XML text straight to
 * the settings, while the download tests run a local scripted server and step frames until a
 * result shows. An applied answer fills the key and value map, replaces the per-scene lists and
 * mirrors them into the store. A failed one leaves the designer values in place but still makes
 * the settings ready, so whatever waits on them can go on.
 */
#include "game/ads/AdsSettings.h"

#include <gtest/gtest.h>

#include "AdsWorld.h"
#include "engine/core/GameObject.h"
#include "game/ads/VexoDownloader.h"
#include "game/core/VexoLogger.h"

namespace {

std::string Meta(const std::string& body) { return "<ROOT><META>" + body + "</META></ROOT>"; }

// Adds a logger and a settings component to the common ads world; nothing is downloaded until a
// test asks for it.
struct SettingsWorld : AdsWorld {
    SettingsWorld() {
        logger = engine::GameObject::Create("VexoLogger")->AddComponent<VexoUtils::VexoLogger>();
        settings = engine::GameObject::Create("AdsSettings")->AddComponent<AdsSettings>();
    }
    // A finished answer carrying `text`, as the downloader would hand it over.
    std::shared_ptr<engine::HttpRequest> Answer(const std::string& text) {
        // The server lives only for this call. That is enough because Fetch returns a finished
        // request, which already holds the text.
        ScriptedServer server([text](const httplib::Request&, httplib::Response& r) { r.set_content(text, "text/xml"); });
        return Fetch(*this, server.Url("/s"));
    }
    VexoUtils::VexoLogger* logger;
    AdsSettings* settings;
};

TEST(AdsSettings, ShowAdsListIsTrimmedSplitAndMirrored) {
    SettingsWorld w;
    w.settings->showAds = {false, true};
    // Splitting at the commas and trimming gives 1, 0, x and 1; only 1 is true, so x becomes
    // false. The list grows from two entries to four, as the answer replaces it rather than
    // merging.
    w.settings->ApplySettings(Meta("<SHOWADS> 1, 0 ,x, 1 </SHOWADS><SHOWTOPBANNER>0</SHOWTOPBANNER>"));
    EXPECT_EQ(w.settings->showAds, (std::vector<bool>{true, false, false, true}));
    // The list key itself is replaced by numbered keys, SHOWADS0 to SHOWADS3, which keep the raw
    // text, x included.
    EXPECT_EQ(w.settings->settings.count("SHOWADS"), 0u);
    EXPECT_EQ(w.settings->settings.at("SHOWADS0"), "1");
    EXPECT_EQ(w.settings->settings.at("SHOWADS2"), "x");
    EXPECT_EQ(w.settings->settings.at("SHOWADS3"), "1");
    EXPECT_EQ(w.settings->showTopBanner, (std::vector<bool>{false}));
    EXPECT_EQ(w.store->GetInt("Ads.showAds3", -1), 1);
    EXPECT_EQ(w.store->GetInt("Ads.showAds1", -1), 0);
    EXPECT_EQ(w.store->GetInt("AdsControllerFirstLaunch", -1), 0);
    EXPECT_TRUE(w.settings->ready);
}

TEST(AdsSettings, ParseMetaRows) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::pair<std::string, std::string>> expected;
    } rows[] = {
        {"no META", "<ROOT><A>1</A></ROOT>", {}},
        {"META anywhere, prefixes dropped, empty skipped",
         "<R xmlns:a='u'><X><META><a:SMARTBANNER>1</a:SMARTBANNER><EMPTY></EMPTY>text</META></X><META><B>2</B></META></R>",
         {{"SMARTBANNER", "1"}, {"B", "2"}}},
        {"malformed keeps what came before", "<R><META><A>1</A><B>2</B><C>3</R><META><D>4</D></META>", {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
        {"an entity declaration is not expanded", "<!DOCTYPE R [<!ENTITY e 'boom'>]><R><META><A>&e;</A><B>2</B></META></R>", {{"A", "&e;"}, {"B", "2"}}},
        {"a repeated key ends the reading", "<R><META><A>1</A><B>2</B><A>3</A><C>4</C></META></R>", {{"A", "1"}, {"B", "2"}}},
        {"not XML at all", "this is not xml", {}},
    };
    // Reading stops at the first fault but keeps what it has: C is kept although its closing tag
    // is wrong, and D after it is never reached. A repeated key also stops it, so A keeps its
    // first value and C is missing. Entities stay as written, which keeps a document from growing
    // through its own declarations.
    for (const Row& r : rows) EXPECT_EQ(AdsSettings::ParseMeta(r.text), r.expected) << r.name;

    SettingsWorld w;
    w.settings->showAds = {true, false};
    // An answer without META is applied as an empty one: the map is empty and the designer's list
    // is left alone.
    w.settings->ApplySettings("<ROOT><A>1</A></ROOT>");
    EXPECT_TRUE(w.settings->settings.empty());
    EXPECT_EQ(w.settings->showAds, (std::vector<bool>{true, false}));
}

TEST(AdsSettings, GetValueFallsBackOnParseFailures) {
    SettingsWorld w;
    w.settings->ApplySettings(Meta("<I>12</I><F>2.5</F><B>1</B><B2>2</B2><BAD>1x</BAD><S>text</S>"));
    const AdsSettings& s = *w.settings;
    EXPECT_EQ(s.GetValue("I", 0), 12);
    // The whole text must parse: 1x is not read as 1 but gives the default.
    EXPECT_EQ(s.GetValue("BAD", 7), 7);
    EXPECT_EQ(s.GetValue("MISSING", 7), 7);
    EXPECT_FLOAT_EQ(s.GetValue("F", 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(s.GetValue("S", 1.5f), 1.5f);
    EXPECT_TRUE(s.GetValue("B", false));
    EXPECT_FALSE(s.GetValue("B2", true));  // 1 alone is true
    // For a flag, a number other than 1 is false whatever the default, while text that is no
    // number gives the default. So 2 reads as false and this one as true.
    EXPECT_TRUE(s.GetValue("S", true));
    EXPECT_EQ(s.GetValue("S", "d"), "text");
    EXPECT_EQ(s.GetValue("MISSING", "d"), "d");
}

// Scenes added after the lists were written show ads unless told otherwise. showAdsOnLoad
// overrides this for full-screen ads.
TEST(AdsSettings, ListsAnswerTrueBeyondTheirEnd) {
    SettingsWorld w;
    w.settings->showAds = {false};
    w.settings->showTopBanner = {false};
    EXPECT_FALSE(w.settings->ShouldShowTopBanner(0));
    EXPECT_TRUE(w.settings->ShouldShowTopBanner(5));
    EXPECT_FALSE(w.settings->ShouldShowInterstitial(0));
    EXPECT_TRUE(w.settings->ShouldShowInterstitial(5));
    w.settings->showAdsOnLoad = false;
    EXPECT_FALSE(w.settings->ShouldShowInterstitial(5));
}

// UPDATEIMAGE is 1 only when the version in the answer is above the one in the stored file. The
// comparison has to come before the answer overwrites that file, or the two would always be equal.
TEST(AdsSettings, ImageVersionAgainstTheStoredFile) {
    SettingsWorld w;
    auto update = [&] { return w.settings->settings.at("UPDATEIMAGE"); };
    w.settings->DownloadFinished(*w.Answer(Meta("<IMAGEVER>3</IMAGEVER>")));
    EXPECT_EQ(update(), "1");  // no stored file: any version above -1
    EXPECT_NE(ReadFile(AdsSettings::SettingsFilePath()).find("<IMAGEVER>3</IMAGEVER>"), std::string::npos);

    // A new component has no earlier answer in memory, so the old version can only come from the
    // file: 4 against the stored 3 gives 1, then 4 against 4 gives 0.
    auto* again = engine::GameObject::Create("AdsSettings2")->AddComponent<AdsSettings>();
    again->DownloadFinished(*w.Answer(Meta("<IMAGEVER>4</IMAGEVER>")));
    EXPECT_EQ(again->settings.at("UPDATEIMAGE"), "1");
    auto* same = engine::GameObject::Create("AdsSettings3")->AddComponent<AdsSettings>();
    same->DownloadFinished(*w.Answer(Meta("<IMAGEVER>4</IMAGEVER>")));
    EXPECT_EQ(same->settings.at("UPDATEIMAGE"), "0");
}

TEST(AdsSettings, RemoteSettingsClearReadyUntilApplied) {
    SettingsWorld w;
    ScriptedServer server([](const httplib::Request& q, httplib::Response& r) {
        // The answer is empty unless the request carries a market parameter and the right package,
        // so finding SMARTBANNER below proves that both were sent.
        r.set_content(q.has_param("market") && q.get_param_value("package") == "pkg" ? Meta("<SMARTBANNER>1</SMARTBANNER>") : "", "text/xml");
    });
    w.settings->adsSettingsURL = server.Url("/ads/settings?package=");
    w.settings->packageId = "pkg";
    // Ready drops at once, before any frame runs, so nobody can act on old values while the
    // download is under way.
    w.settings->LoadRemoteSettings();
    EXPECT_FALSE(w.settings->ready);
    EXPECT_TRUE(w.settings->DownloadProgress);
    ASSERT_TRUE(w.RunUntil([&] { return w.settings->ready; }));
    EXPECT_EQ(w.settings->settings.at("SMARTBANNER"), "1");
    EXPECT_FALSE(w.settings->DownloadProgress);
}

TEST(VexoDownloader, OneAddressTwiceStartsOneDownload) {
    SettingsWorld w;
    ScriptedServer server([](const httplib::Request&, httplib::Response& r) { r.set_content("x", "text/plain"); });
    int finished = 0;
    VexoDownloader* d = VexoDownloader::Instance();
    auto first = d->Download(server.Url("/f"), [&](const engine::HttpRequest&) { ++finished; }, {});
    // The same address is refused while its download is queued or running: the returned progress
    // function is empty and the second callback is dropped, not added to the first.
    auto second = d->Download(server.Url("/f"), [&](const engine::HttpRequest&) { ++finished; }, {});
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    w.Run(kFrame);
    EXPECT_TRUE(d->FileIsDownloading(server.Url("/f")));
    EXPECT_FALSE(d->Download(server.Url("/f"), {}, {}));
    ASSERT_TRUE(w.RunUntil([&] { return finished > 0; }));
    // Some more frames after the first finish give a wrongly started second download time to show
    // up in the counts.
    w.Run(0.1f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(server.hits, 1);
    EXPECT_FALSE(d->FileIsDownloading(server.Url("/f")));
    EXPECT_FLOAT_EQ(first(), 1);
}

TEST(VexoDownloader, RetriesThreeTimesOneSecondApart) {
    SettingsWorld w;
    // Atomic because the handler runs on the server's thread while the test reads the count on its
    // own.
    std::atomic<int> calls{0};
    ScriptedServer server([&](const httplib::Request&, httplib::Response& r) {
        if (++calls <= 3) r.status = 500;
        else r.set_content("ok", "text/plain");
    });
    std::string body;
    VexoDownloader::Instance()->Download(server.Url("/r"), [&](const engine::HttpRequest& q) { body = q.text(); }, {});
    ASSERT_TRUE(w.RunUntil([&] { return !body.empty(); }, 30));
    EXPECT_EQ(body, "ok");
    EXPECT_EQ(calls, 4);
    std::vector<float> errors;
    // The log and its times run in parallel, so an index into one fits the other. Three failed
    // attempts give three error lines, and the gaps between them show the one second pause.
    for (size_t i = 0; i < w.log.size(); ++i)
        if (w.log[i].find(" error: ") != std::string::npos) errors.push_back(w.logTimes[i]);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_GE(errors[1] - errors[0], 1.0f);
    EXPECT_GE(errors[2] - errors[1], 1.0f);
    EXPECT_TRUE(w.Logged("[Downloader.DownloadCoroutine] Download file : " + server.Url("/r")));
    EXPECT_EQ(w.LogCountPrefix("[Downloader.DownloadCoroutine] 1 error: "), 1);
    EXPECT_TRUE(w.Logged("[Downloader.DownloadCoroutine] Download finished " + server.Url("/r")));
}

TEST(VexoDownloader, FailedDownloadEndsWithLastErrorAndTheDesignerValues) {
    SettingsWorld w;
    ScriptedServer server([](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    w.settings->showAds = {true};
    w.settings->adsSettingsURL = server.Url("/missing?package=");
    w.settings->LoadRemoteSettings();
    ASSERT_TRUE(w.RunUntil([&] { return w.settings->ready; }, 30));
    // One first attempt and three retries make four hits, after which the download gives up and
    // the settings become ready anyway.
    EXPECT_EQ(server.hits, 4);
    EXPECT_EQ(w.LogCountPrefix("[Downloader.DownloadCoroutine] Last error: "), 1);
    EXPECT_TRUE(w.settings->settings.empty());
    EXPECT_EQ(w.settings->showAds, (std::vector<bool>{true}));
}

TEST(VexoDownloader, ProgressIsLoggedWhenItFallsOrRisesByATenth) {
    SettingsWorld w;
    VexoDownloader::DownloadParams p;
    p.number = 3;
    // Each value is compared with the last one logged, not the last one seen. After 0.1 is logged,
    // 0.15 is too close and 0.25 is logged; 0.2 is only 0.05 below that and is skipped, while 0.1
    // is 0.15 below and is logged. The very first value is logged even at 0.
    for (float v : {0.0f, 0.05f, 0.1f, 0.15f, 0.25f, 0.2f, 0.1f, 1.0f}) p.Record(v);
    std::vector<std::string> lines;
    for (const auto& l : w.log)
        if (l.rfind("[Downloader 3]", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"[Downloader 3] download progress 0%", "[Downloader 3] download progress 10%",
                                               "[Downloader 3] download progress 25%", "[Downloader 3] download progress 10%",
                                               "[Downloader 3] download progress 100%"}));
}

}  // namespace
