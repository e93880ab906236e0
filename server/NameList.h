#pragma once
// A list of names, one per line (line feed separated; blanks at the ends and carriage returns
// dropped; empty lines skipped).

#include <string>
#include <vector>

namespace services {

class NameList {
 public:
  // The names of the file; empty when it is missing or unreadable. Reads at most 1 MiB.
  static std::vector<std::string> Read(const std::string& path);
  static std::vector<std::string> Parse(const std::string& text);
};

}  // namespace services
