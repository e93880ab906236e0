#pragma once
// Sets TZ for one test and puts the previous value back afterwards.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

class TimeZoneScope {
public:
    explicit TimeZoneScope(const std::string& zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        ::setenv("TZ", zone.c_str(), 1);
        ::tzset();
    }
    ~TimeZoneScope() {
        if (previous_) ::setenv("TZ", previous_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

    // Named zones need the system's zone database.
    static bool Available(const std::string& zone) {
        return std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / zone);
    }

private:
    std::optional<std::string> previous_;
};
