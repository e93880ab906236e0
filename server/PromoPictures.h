#pragma once
// Sample promotion pictures painted with cairo: "horizontal.png" (1920 x 1080) and "vertical.png"
// (1080 x 1920), the two orientations the game asks for.

#include <string>

namespace services {

class PromoPictures {
 public:
  // Paints the pictures missing from `dir` (created when needed); throws std::runtime_error when
  // the folder or a file cannot be written.
  static void EnsureSamples(const std::string& dir);
};

}  // namespace services
