// Reading members of the JSON the agent reads back (its journal's lines,
// its own status): a member of the wrong type reads as absent.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace agent {

// The member's text, or empty when it is missing or not a string.
inline std::string StringMember(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace agent
