#pragma once
// Loads animation files (format: engine/anim/FORMAT.md), validating them whole: a bad file throws
// one AnimationFileError and yields nothing. A file is parsed once while anything still uses it;
// later loads of the same path share that parse.
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimationFileError.h"
#include "engine/anim/AnimationSet.h"

namespace engine {

class AnimationLibrary {
public:
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxClips = 256;
    static constexpr size_t kMaxTracks = 256;     // per clip
    static constexpr size_t kMaxKeys = 4096;      // per track
    static constexpr size_t kMaxEvents = 256;     // per state
    static constexpr size_t kMaxNameLength = 256;
    static constexpr float kMaxDuration = 3600;   // seconds

    // A file that must hold an armature (or an animator); throws AnimationFileError.
    static std::shared_ptr<const AnimationSet> LoadArmature(const std::string& path);
    static std::shared_ptr<const AnimationSet> LoadAnimator(const std::string& path);
    // Either kind, from a file or from text (fileName is used in messages only); not cached.
    static std::shared_ptr<const AnimationSet> Parse(std::string_view text, const std::string& fileName);

private:
    static std::shared_ptr<const AnimationSet> Load(const std::string& path, AnimationSet::Kind kind);
};

}  // namespace engine
