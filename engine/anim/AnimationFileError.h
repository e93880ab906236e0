#pragma once
// A bad animation file: names the file, the field and what was expected.
#include <stdexcept>
#include <string>

namespace engine {

class AnimationFileError : public std::runtime_error {
public:
    AnimationFileError(std::string file, std::string field, const std::string& expected)
        : std::runtime_error(file + ": " + (field.empty() ? std::string() : field + ": ") + expected),
          file_(std::move(file)), field_(std::move(field)) {}
    const std::string& file() const { return file_; }
    const std::string& field() const { return field_; }

private:
    std::string file_, field_;
};

}  // namespace engine
