#include "tools/styles/texture_catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include "model/settings/settings.h"
#include "platform/codepage.h"

namespace zk {

TextureCatalogueHooks texture_catalogue_hooks;

namespace {

TextureCatalogue catalogue;

// What a folder can hand the lists: more pictures are left out.
constexpr size_t catalogue_limit = 2000;
// A larger file is no texture; it is not read at all.
constexpr qint64 largest_file = qint64(64) << 20;

bool texture_picture(const QImage& image) {
    return !image.isNull() && image.width() == image.height() && image.width() >= 8 && image.width() <= 1024;
}

}  // namespace

const TextureCatalogue& texture_catalogue() { return catalogue; }

void refresh_texture_catalogue() {
    // An archive comes out first, so its textures are listed with the rest.
    if (!settings.paths.path_textures.empty())
        call_hook(texture_catalogue_hooks.unpack_archive, settings.paths.path_textures);
    catalogue = TextureCatalogue{};
    catalogue.folder = settings.paths.path_textures;
    const QDir folder(to_qstring(settings.paths.path_textures));
    if (!settings.paths.path_textures.empty() && folder.exists()) {
        // Name filters match whatever the case of the extension.
        for (const QFileInfo& file : folder.entryInfoList({"*.bmp", "*.jpg", "*.png"}, QDir::Files | QDir::Readable,
                                                          QDir::Name | QDir::IgnoreCase)) {
            if (catalogue.names.size() >= catalogue_limit) break;
            if (file.size() > largest_file) continue;
            QImageReader reader(file.filePath());
            reader.setAutoTransform(false);
            QImage picture = reader.read();
            // A file that is no texture is left out; the listing goes on.
            if (!texture_picture(picture)) continue;
            catalogue.names.push_back(from_qstring(file.fileName().toUpper()));
            catalogue.paths.push_back(from_qstring(file.absoluteFilePath()));
            catalogue.pictures.push_back(std::move(picture));
        }
    }
    call_hook(texture_catalogue_hooks.refreshed);
}

void TextureCatalogueHooks::for_each_hook(const HookVisitor& visit) const {
    visit("refreshed", bool(refreshed));
    visit("unpack_archive", bool(unpack_archive));
}
// Every member is a hook: one added without its line above fails here.
static_assert(sizeof(TextureCatalogueHooks) == 2 * sizeof(std::function<void()>));

}  // namespace zk
