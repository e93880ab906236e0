#pragma once
// Stand-in for an install-attribution library: it keeps the developer key in memory and records
// its start in the analytics file as {"service":"attribution","event":"init"}. The key itself is
// never written or logged anywhere.
#include <string>
#include <string_view>

namespace engine {

class Attribution {
public:
    static void SetDeveloperKey(std::string_view key);
    // Starts the library with the key and the name of the object that receives its callbacks.
    // Nothing starts without the key given to SetDeveloperKey.
    static void Init(std::string_view key, std::string_view callbackObject);
    static bool started();
    static const std::string& callbackObject();
    static void Reset();  // tests
};

}  // namespace engine
