#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace dasompan::commands {

// What a host command answers: a JSON value, or an error text that the
// document receives as the rejection message. Errors are values here; the
// board decides what the teacher sees.
struct Outcome {
  bool ok = true;
  nlohmann::json value;
  std::string error;

  static Outcome success(nlohmann::json value = nullptr) { return {true, std::move(value), {}}; }
  static Outcome failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

}  // namespace dasompan::commands
