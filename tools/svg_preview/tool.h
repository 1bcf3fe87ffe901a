// The preview tool's commands, one function each (main.cpp parses the command line).
#pragma once

#include <string>
#include <vector>

namespace preview {

struct SheetOptions {
    int cell_w = 200, cell_h = 200, columns = 6;
    std::string background = "checker";  // checker | dark | light
};

int render_one(const std::string& in, const std::string& out, int width, int height);
int contact_sheet(const std::string& out, const std::vector<std::string>& files,
                  const SheetOptions& options);
int rig_strip(const std::string& assets_dir, const std::string& rig_file,
              const std::string& animation, const std::string& out, int frames, int cell_w,
              int cell_h, float pixels_per_unit);
int compose_scene(const std::string& assets_dir, const std::string& layout_file,
                  const std::string& out);
int check_assets(const std::string& assets_dir);

}  // namespace preview
