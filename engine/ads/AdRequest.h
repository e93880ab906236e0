#pragma once
// What a load asks for: extras such as "max_ad_content_rating" = "G".
#include <map>
#include <string>

namespace engine::ads {

struct AdRequest {
    std::map<std::string, std::string> extras;
};

}  // namespace engine::ads
