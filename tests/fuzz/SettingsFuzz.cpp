// The game's settings file: any text opens, every known key reads a one-line value, the file as it
// is rewritten reads back the same values, and the values the game parses (step keys, numbers,
// the assist speed) stay usable.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/platform/SettingsFile.h"
#include "game/core/GameSettings.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Check(std::string_view input) {
    const std::filesystem::path path = fuzz::ScratchFolder() / engine::SettingsFile::kFileName;
    WriteFile(path, input);
    const size_t size = input.size();
    const auto defaults = GameSettings::Defaults();
    engine::SettingsFile file(path, defaults);
    GameSettings::Install(&file);
    {
        engine::SettingsFile again(path, defaults);
        for (const auto& [key, fallback] : defaults) {
            const std::string& value = file.Get(key);
            fuzz::Require(value.find('\n') == std::string::npos, "a value is one line", key + "=" + value);
            if (size <= engine::SettingsFile::kMaxBytes)
                fuzz::Require(again.Get(key) == value, "the rewritten file reads back the same", key + "=" + value);
            GameSettings::GetFloat(key, 0.0f);
        }
    }
    const auto keys = GameSettings::ParseKeys(GameSettings::Get(GameSettings::stepKeys));
    fuzz::Require(GameSettings::ParseKeys(GameSettings::JoinKeys(keys)) == keys, "step keys join and split back");
    for (const std::string& k : keys) fuzz::Require(!k.empty(), "no empty step key");
    const int assist = GameSettings::AssistPercent();
    fuzz::Require(std::find(std::begin(GameSettings::kAssistSpeeds), std::end(GameSettings::kAssistSpeeds), assist) !=
                      std::end(GameSettings::kAssistSpeeds),
                  "the assist speed is one the menu offers");
    // A value chosen in the game lands in the file whatever was around it.
    if (size > 0 && static_cast<unsigned char>(input[0]) % 4 == 0) {
        const std::string chosen(input.substr(0, 16));
        if (file.Set(GameSettings::stepKeys, chosen)) {
            engine::SettingsFile reread(path, defaults);
            fuzz::Require(reread.Get(GameSettings::stepKeys) == file.Get(GameSettings::stepKeys), "a set value is kept",
                          file.Get(GameSettings::stepKeys));
        }
    }
    GameSettings::Install(nullptr);
}

INCHWORM_FUZZ_CHECK("settings", Check);

}  // namespace

INCHWORM_FUZZ_ENTRY(Check)
