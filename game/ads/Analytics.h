#pragma once
// The analytics event sender, kept across scene loads. At start it names the user (the device
// identifier) and, on the first start of the installation only, sends "FirstLaunch". Every event
// carries "Build" = sBuildNumber. Events go to the engine's analytics service; none installed, none
// sent. Sending never blocks the game.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analytics/AnalyticsService.h"
#include "engine/core/Component.h"

class Analytics : public engine::Component {
public:
    static constexpr const char* kFirstLaunchPref = "FirstLaunch";  // plain int entry: 1 once sent

    // One item of SendEvent's flat list: names are text, values any of these.
    class Param {
    public:
        Param(int v) : value_(int64_t{v}) {}
        Param(long v) : value_(int64_t{v}) {}
        Param(long long v) : value_(int64_t{v}) {}
        Param(double v) : value_(v) {}
        Param(float v) : value_(double{v}) {}
        Param(bool v) : value_(v) {}
        Param(const char* v) : value_(std::string(v ? v : "")) {}
        Param(std::string v) : value_(std::move(v)) {}
        const engine::AnalyticsService::Value& value() const { return value_; }
        const std::string* text() const { return std::get_if<std::string>(&value_); }

    private:
        engine::AnalyticsService::Value value_;
    };

    static constexpr int kBuildNumber = INCHWORM_BUILD_NUMBER;  // from the project's version
    int buildNumber = kBuildNumber;    // designer: reported with every event
    static inline int sBuildNumber = kBuildNumber;

    // parameters: name, value, name, value, ... Pairs are read until a name that is not text; a
    // last unpaired item is ignored. A caller's "Build" is replaced by the build number.
    static void SendEvent(const std::string& evtName, const std::vector<Param>& parameters = {});

    void Awake() override;
    void Start() override;

    bool firstLaunchThisStart() const { return firstLaunch; }

private:
    bool firstLaunch = false;
};
