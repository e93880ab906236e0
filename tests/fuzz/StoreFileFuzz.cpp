// The engine store opening a damaged file: the input is the database file. The store opens it, or
// moves it aside whole (never deletes it) and starts fresh; either way it then saves and reads back.
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsError.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(std::string_view input) {
    const fs::path dir = fuzz::ScratchFolder() / "store";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = dir / engine::PlayerPrefs::kFileName;
    const std::string bytes(input);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    try {
        engine::PlayerPrefs store(path);
        store.GetString("StoredBalance");
        store.SetString("fuzz", "kept");
        fuzz::Require(store.Save(), "a store that opened saves", store.LastSaveError());
    } catch (const engine::PrefsError& e) {
        fuzz::Require(false, "a damaged store opens or starts fresh", e.what());
    }
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") == std::string::npos || name.ends_with("-wal") || name.ends_with("-shm")) continue;
        ++aside;
        fuzz::Require(ReadFile(entry.path()) == bytes, "a file moved aside is kept whole", name);
    }
    fuzz::Require(aside <= 1, "one file moved aside at most");
    engine::PlayerPrefs reopened(path);
    fuzz::Require(reopened.GetString("fuzz") == "kept", "what was saved reads back");
}

INCHWORM_FUZZ_CHECK("store_file", Check);

}  // namespace

INCHWORM_FUZZ_ENTRY(Check)
