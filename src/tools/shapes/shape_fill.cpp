/*
 * Turns the choices on the shape bar and the texture panel into the fill of a newly created closed
 * shape. finish_new_closed_shape drives the whole: it opens an edit scope, lets the caller's
 * function create the shape, then writes the fill properties to the position that comes back,
 * leaving the texture to apply_current_texture_to_object. Fill mode and border colour come from
 * the shared state, the texture from the global texture_choice, and the bar's controls are read
 * anew for each shape.
 */
#include "tools/shapes/shape_fill.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <QComboBox>
#include <QFileInfo>
#include <QPainter>
#include <QSlider>

#include "annotation/hatch_patterns.h"
#include "mainwindow/fenster.h"
#include "mainwindow/property_bars.h"
#include "mainwindow/tool_dispatch.h"
#include "model/edits/creators.h"
#include "model/edits/edit_scope.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "tools/element/element_common.h"

namespace zk {

TextureChoice texture_choice;

ShapeFillChoice shape_fill_choice() {
    ShapeFillChoice choice;
    if (!Fenster) return choice;
    if (auto* box = Fenster->findChild<QComboBox*>("ComboBox1")) choice.fill_item = box->currentIndex();
    if (auto* slider = Fenster->findChild<QSlider*>("TrackBar1")) choice.transparency_position = slider->value();
    return choice;
}

uint8_t shape_transparency_for_position(int position) {
    // Slider steps are 5 percent each.
    return transparency_byte(5 * std::clamp(position, 0, 20));
}

namespace {

std::string upper_file_name(const std::string& path) {
    std::string name = from_qstring(QFileInfo(to_qstring(path)).fileName());
    // The cast keeps bytes above 127 from reaching toupper as negative values, for which its
    // behaviour is undefined.
    for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return name;
}

}  // namespace

void apply_current_texture_to_object(int32_t position) {
    const uint8_t mode = state.attributes.fill_mode;
    if ((mode != 5 && mode != 6) || texture_choice.file_path.empty() || texture_choice.picture.isNull()) {
        set_shape_texture(position, 0, 0);
        return;
    }
    const std::string name = upper_file_name(texture_choice.file_path);
    // The list and its pictures stay in step with the count.
    const size_t count = size_t(std::max(state.document.texture_count, 0));
    state.document.texture_names.resize(count);
    state.document.texture_pictures.resize(count);
    // A file whose name differs from an entry only in its extension is that
    // entry: its stored picture serves.
    const auto stem = [](const std::string& n) { return n.size() > 4 ? n.substr(0, n.size() - 4) : n; };
    // Names are compared without their last four characters, so WOOD.BMP and WOOD.JPG both count
    // as WOOD; a name of four characters or fewer is compared whole.
    size_t index = 0;
    while (index < count && stem(state.document.texture_names[index]) != stem(name)) ++index;
    if (index == count) {
        const QImage& source = texture_choice.picture;
        QImage bitmap(source.size(), QImage::Format_ARGB32_Premultiplied);
        // The white ground shows through wherever the chosen picture is transparent, so the stored
        // copy is opaque.
        bitmap.fill(Qt::white);
        {
            QPainter painter(&bitmap);
            painter.drawImage(bitmap.rect(), source);
        }
        state.document.texture_names.push_back(name);
        state.document.texture_pictures.push_back(std::move(bitmap));
        state.document.texture_count = int32_t(count + 1);
    }
    // Texture numbers start at 1 because 0 stands for no texture: a match at index 0 is written as
    // 1.
    set_shape_texture(position, int16_t(index + 1), std::clamp<uint8_t>(texture_choice.factor_percent, 1, 250));
}

int32_t finish_new_closed_shape(const std::function<int32_t(const NewObjectAttributes&)>& create) {
    EditScope scope(EditKind::new_objects, false);
    NewObjectAttributes filled = current_object_attributes();
    filled.line_style = int8_t(-filled.line_style);
    const int32_t p = create(filled);
    // A refused shape: the step goes, and no earlier object is filled or stamped.
    if (p <= 0 || p > store.object_count) {
        scope.abandon();
        return 0;
    }
    const uint8_t mode = state.attributes.fill_mode;
    if (mode == 2 || mode == 3) {
        // Before a pattern is chosen, the name of a new pattern: drawn as the standard hatch.
        const TMBSchraffur* hatch = get_hatch_pattern();
        set_shape_hatch(p, hatch ? hatch->Name : create_hatch_pattern().Name);
    }
    set_shape_border_flag(p, mode == 2 || mode == 4 || mode == 6 ? 1 : 0);
    const ShapeFillChoice choice = shape_fill_choice();
    // The slider counts only while the box stands on item 3; with another item its position is
    // ignored and 0 is written.
    set_shape_transparency(p, choice.fill_item == 3 ? shape_transparency_for_position(choice.transparency_position) : 0);
    apply_current_texture_to_object(p);
    set_shape_border_colour(p, state.attributes.secondary_colour);
    stamp_new_object(p);
    element::paint(p, true);
    cursorclip(false);
    return p;
}

}  // namespace zk
