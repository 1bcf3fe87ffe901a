// The reference of the scene format printed from the declared fields, so the documentation
// lists exactly what the loader accepts. docs/scene-format.md holds it between two markers.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class SceneTypes;

inline constexpr std::string_view kFieldsBegin = "<!-- declared fields: begin -->";
inline constexpr std::string_view kFieldsEnd = "<!-- declared fields: end -->";

// Markdown: the keys of an object, each engine component's fields, each behaviour's fields.
std::string describe_scene_fields(const SceneTypes& types);

// `document` with the text between the markers replaced by `fields`; empty without markers.
std::string with_scene_fields(std::string_view document, std::string_view fields);

}  // namespace platform
