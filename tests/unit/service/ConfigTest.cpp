#include <gtest/gtest.h>

#include "service/Config.h"
#include "support/fakes/CapturingLog.h"
#include "support/fakes/FakeFiles.h"
#include "support/harness/TempDir.h"

namespace orvendi {
namespace {

struct DecodeCase {
    const char* name;
    const char* json;
    bool decodes;
};

// Every row is a whole file; "decodes" false means the default record applies.
const DecodeCase kDecodeCases[] = {
    {"minimal", R"({"api_url":"https://api.example.test"})", true},
    {"credentials without api_url",
     R"({"email":"a@b.test","password":"p","supabase_url":"https://s.test","anon_key":"k"})",
     false},
    {"api_url null", R"({"api_url":null})", false},
    {"api_url number", R"({"api_url":3000})", false},
    {"email null is absent", R"({"api_url":"x","email":null})", true},
    {"email number", R"({"api_url":"x","email":5})", false},
    {"list given as string", R"({"api_url":"x","context_excluded_apps":"com.a"})", false},
    {"list with a number", R"({"api_url":"x","context_text_only_apps":["a",1]})", false},
    {"list null is absent", R"({"api_url":"x","context_text_only_apps":null})", true},
    {"unknown key ignored", R"({"api_url":"x","theme":{"dark":true}})", true},
    {"empty object", R"({})", false},
    {"top-level array", R"([{"api_url":"x"}])", false},
    {"top-level string", R"("x")", false},
    {"truncated json", R"({"api_url":"x")", false},
    {"empty file", "", false},
    {"empty api_url is present", R"({"api_url":""})", true},
    {"vault_dir bool", R"({"api_url":"x","vault_dir":true})", false},
    {"dictation_key string", R"({"api_url":"x","dictation_key":"Super_R"})", true},
    {"dictation_key number is ignored", R"({"api_url":"x","dictation_key":105})", true},
    {"ca_file number is left out alone", R"({"api_url":"x","ca_file":7})", true},
};

TEST(ConfigDecode, FollowsTheTypeRulesForEveryKey) {
    for (const auto& row : kDecodeCases) {
        EXPECT_EQ(Config::decode(row.json).has_value(), row.decodes) << row.name;
    }
}

TEST(ConfigDecode, KeepsStringsExactlyAndNullAsAbsent) {
    auto config = Config::decode(R"({"api_url":"  http://h:1/ ","email":null,"password":"",
        "context_excluded_apps":["a"," b "],"vault_dir":"~/Notes"})");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->api_url, "  http://h:1/ ");
    EXPECT_FALSE(config->email);
    EXPECT_EQ(config->password, "");
    EXPECT_EQ(config->context_excluded_apps, (std::vector<std::string>{"a", " b "}));
    EXPECT_EQ(config->vault_dir, "~/Notes");
    EXPECT_FALSE(config->supabase_url);
}

TEST(ConfigDecode, AWronglyTypedDictationKeyIsLoggedAndCostsNoOtherSetting) {
    test::CapturingLog log;
    const auto config = Config::decode(
        R"({"api_url":"https://a.test","email":"me@a.test","dictation_key":["Control_L"]})", &log);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->api_url, "https://a.test");
    EXPECT_EQ(config->email, "me@a.test");
    EXPECT_FALSE(config->dictation_key);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("\"dictation_key\""), std::string::npos) << log.lines()[0];
}

TEST(ConfigEncode, OmitsAbsentKeysAndRoundTrips) {
    Config config = Config::defaultRecord();
    config.email = "me@example.test";
    config.context_text_only_apps = std::vector<std::string>{};
    const auto decoded = Config::decode(config.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, config);
    EXPECT_EQ(config.encode().find("password"), std::string::npos);
    EXPECT_EQ(Config::defaultRecord().encode(), R"({"api_url":"http://localhost:3000"})");
}

TEST(ConfigLoad, ReadsTheFileInTheHomeFolderOrFallsBack) {
    test::FakeFiles files;
    EXPECT_EQ(Config::location(files), files.homeDirectory() / ".orvendi/config.json");
    EXPECT_EQ(Config::load(files), Config::defaultRecord()) << "no file";

    test::writeFile(Config::location(files), R"({"api_url":"https://a.test","email":"x@y.test"})");
    EXPECT_EQ(Config::load(files).api_url, "https://a.test");

    test::writeFile(Config::location(files), R"({"api_url":"https://a.test","email":7})");
    EXPECT_EQ(Config::load(files), Config::defaultRecord()) << "one bad value discards the file";

    std::filesystem::remove(Config::location(files));
    std::filesystem::create_directories(
        Config::location(files)); // a folder is unreadable as a file
    EXPECT_EQ(Config::load(files), Config::defaultRecord());
}

} // namespace
} // namespace orvendi
