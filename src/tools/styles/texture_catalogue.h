#pragma once
// The texture catalogue: the texture pictures of the current texture folder
// (settings.paths.path_textures), read once for everything that shows them:
// the main window's texture list and the texture picker. Only square
// pictures of 8 to 1024 pixels (BMP, JPEG, PNG) are textures.
//
//   TextureCatalogue, texture_catalogue    what the last reading found, in name order
//   refresh_texture_catalogue              reads the folder again
//   TextureCatalogueHooks                  the main window's list follows a new reading

#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "model/state/services.h"

namespace zk {

struct TextureCatalogue {
    std::string folder;              // the folder read
    std::vector<std::string> names;  // file names in capitals, as drawings keep them
    std::vector<std::string> paths;
    std::vector<QImage> pictures;
};

// Written only by refresh_texture_catalogue.
const TextureCatalogue& texture_catalogue();

// Unpacks the folder's "Texturen.zkk" when it holds one, lists
// settings.paths.path_textures anew (a missing or unset folder gives an
// empty catalogue), then lets the lists that show it follow.
void refresh_texture_catalogue();

// One installer: install_symbols (symbols), whose texture panel shows the catalogue.
struct TextureCatalogueHooks {
    // The main window's texture list fills itself from the new catalogue.
    std::function<void()> refreshed;
    // The folder's texture archive, when it holds one, unpacked into single
    // files (the archive reader lives with the symbols, above this folder).
    std::function<void(const std::string& folder)> unpack_archive;

    // Calls visit(name, installed) for every hook above.
    void for_each_hook(const HookVisitor& visit) const;
};
extern TextureCatalogueHooks texture_catalogue_hooks;

}  // namespace zk
