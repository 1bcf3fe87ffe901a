// Printing the scene format's reference from the declared fields.
#include "platform/scene_docs.h"

#include "platform/scene_components.h"
#include "platform/scene_loader.h"

namespace platform {

namespace {

// A bare pipe would end a Markdown table cell early, so each one is escaped and set off by spaces:
// "true|false" becomes "true \| false".
std::string cell(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '|' ? std::string(" \\| ") : std::string(1, c);
    return out;
}

// The output starts directly with the header row, so the caller has to leave a blank line before
// it. The fields of a record are folded into the type column, one level deep, because a table row
// cannot hold another table.
void table(std::string& out, const std::vector<FieldDoc>& fields) {
    out += "| key | type | range |\n|---|---|---|\n";
    for (const FieldDoc& f : fields) {
        out += "| `" + f.key + "` | " + cell(f.type);
        if (!f.record.empty()) {
            out += ", each with";
            for (const FieldDoc& r : f.record) {
                out += " `" + r.key + "` (" + cell(r.type);
                if (!r.range.empty()) out += ", " + cell(r.range);
                out += ")";
            }
        }
        out += " | " + cell(f.range) + " |\n";
    }
}

}  // namespace

std::string describe_scene_fields(const SceneTypes& types) {
    std::string out;
    out += "### Object keys\n\n";
    table(out, object_keys());
    out += "\n### Engine components\n";
    for (const ComponentType& c : engine_component_types()) {
        out += "\n#### `" + c.key + "`\n\n";
        table(out, c.docs);
    }
    out += "\n### Behaviours\n";
    for (const auto& [name, fields] : types.docs()) {
        out += "\n#### `" + name + "`\n\n";
        if (fields.empty())
            out += "No fields.\n";
        else
            table(out, fields);
    }
    return out;
}

std::string with_scene_fields(std::string_view document, std::string_view fields) {
    const size_t begin = document.find(kFieldsBegin);
    const size_t end = document.find(kFieldsEnd);
    // The end marker is searched from the start of the document too, so one that stands before the
    // begin marker is refused just like a missing one.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) return {};
    std::string out(document.substr(0, begin + kFieldsBegin.size()));
    out += "\n\n";
    out += fields;
    out += "\n";
    // Both markers survive, the begin marker in the first part and the end marker here, so the
    // result can be filled in again later.
    out += document.substr(end);
    return out;
}

}  // namespace platform
