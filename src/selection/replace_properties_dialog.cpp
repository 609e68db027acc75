/*
 * Replaces pens, line styles, colours, text heights and fonts in the selected objects, each row
 * limited to a class of objects. Every showing refills the lists, offers the classes that the
 * selection contains, resets rows_ and lets binding_ copy it into the widgets. OK copies the
 * widgets back, turns each row's class number into category flags and runs the edits of the rows
 * with a class inside one batch, then deselects and redraws. The class numbers are indexes into
 * the name tables below and are used again in selection_replace_classes, the category functions
 * and the OK handler, so these must change together.
 */
#include "selection/replace_properties_dialog.h"

#include <array>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "mainwindow/colour_swatch.h"
#include "mainwindow/fenster.h"
#include "mainwindow/help.h"
#include "mainwindow/spin_edit.h"
#include "model/edits/attribute_edits.h"
#include "model/selection/selection.h"
#include "model/settings/list_helpers.h"
#include "model/settings/settings.h"
#include "model/state/state.h"
#include "model/store/attributes.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"

namespace zk {

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The position in a table is the class number, and 0 leaves the row out of the replacement. The
// numbers differ between tables: wall lines are 4 for pens but 3 for line styles, which have no
// curves.
const std::vector<const char*> pen_classes = {"keinem Objekt", "Linien", "Bögen", "Kurven", "Wandlinien",
                                              "allen Objekten"};
const std::vector<const char*> style_classes = {"keinem Objekt", "Linien", "Bögen", "Wandlinien",
                                                "allen Objekten"};
const std::vector<const char*> colour_classes = {
    "keinem Objekt", "Linien", "Hilfslinien", "ungefüllten Bögen", "ungefüllten Kurven", "gefüllten Polygonen",
    "gefüllten Bögen", "gefüllten Kurven", "allen Füllungen", "allen Schraffuren", "allen Rändern", "Texten",
    "Bemaßungen", "Wandlinien", "allen Objekten"};
const std::vector<const char*> text_classes = {"keinem Objekt", "Texten", "Bemaßungen", "allen Objekten"};

// Heights and fonts share text_classes through the default branch.
const std::vector<const char*>& class_names(ReplaceRow row) {
    switch (row) {
        case row_pens: return pen_classes;
        case row_line_styles: return style_classes;
        case row_colours: return colour_classes;
        default: return text_classes;
    }
}

struct KindsPresent {
    bool lines = false, guides = false, arcs = false, curves = false, polygons = false, walls = false,
         texts = false, dimensions = false;
};

// One pass over the whole store; a flag that is set stays set, so the order and number of the
// objects do not matter.
KindsPresent selected_kinds() {
    KindsPresent k;
    for (int32_t p = 1; p <= store.object_count; ++p) {
        if (!is_object_selected(p) || !is_object_live(p)) continue;
        switch (get_object_kind(p)) {
            // The conditional yields one of the two flags itself, and the assignment sets that
            // one.
            case kind_line: (is_guide_line(p) ? k.guides : k.lines) = true; break;
            case kind_arc: k.arcs = true; break;
            case kind_bezier: k.curves = true; break;
            // A spline counts as curve and polygon at once. A selection of one spline therefore
            // offers the colour classes 4, 5, 7, 8, 9, 10 and 14.
            case kind_spline: k.curves = k.polygons = true; break;
            case kind_polygon: k.polygons = true; break;
            case kind_wall_line: k.walls = true; break;
            case kind_flowing_text: k.texts = true; break;
            case kind_dimension: k.dimensions = true; break;
            // Kinds without a flag, such as groups and bitmaps, add no class; a selection of
            // nothing else leaves "keinem Objekt" alone in each class list.
            default: break;
        }
    }
    return k;
}

void fill_classes(QComboBox* box, ReplaceRow row) {
    box->clear();
    const auto& names = class_names(row);
    box->addItem(q(names[0]), 0);
    // The class number travels as item data because absent classes leave gaps. With only arcs
    // selected the pen list holds the data 0, 2 and 5, so the list index 1 means class 2.
    for (int i : selection_replace_classes(row)) box->addItem(q(names[size_t(i)]), i);
}

// Copies icon and text but no item data, so the copies are told apart by index alone. The target
// ends up empty when there is no Fenster or no box of that name.
void copy_items(const char* source_name, QComboBox* target) {
    target->clear();
    if (Fenster)
        if (auto* source = Fenster->findChild<QComboBox*>(q(source_name))) {
            for (int i = 0; i < source->count(); ++i) target->addItem(source->itemIcon(i), source->itemText(i));
            // Without the source's icon size the copied icons would be shown at the target's own
            // size.
            target->setIconSize(source->iconSize());
        }
}

// Text that does not convert, and infinite or NaN values, count as 0.
double number_of(const std::string& text) {
    double v = 0;
    return try_convert_text_to_float(text, v) && std::isfinite(v) ? v : 0;
}

// The same entry means different things in the two lists: 3 is curves with with_curves and wall
// lines without, 4 is wall lines with it and everything without. The caller must pass the flag
// that matches the list the entry came from.
PenStyleCategories pen_categories(int entry, bool with_curves) {
    PenStyleCategories c;
    const bool all = with_curves ? entry == 5 : entry == 4;
    c.plain_lines = entry == 1 || all;
    c.arcs = entry == 2 || all;
    if (with_curves) {
        c.curves = entry == 3 || all;
        c.wall_lines = entry == 4 || all;
    } else {
        c.wall_lines = entry == 3 || all;
    }
    return c;
}

ColourCategories colour_categories(int e) {
    ColourCategories c;
    // Classes 1 to 13 turn on one flag each; 14 turns on all of them except wall_lines.
    const bool all = e == 14;
    c.lines = e == 1 || all;
    c.guide_lines = e == 2 || all;
    c.unfilled_arcs = e == 3 || all;
    c.unfilled_curves = e == 4 || all;
    c.filled_polygons = e == 5 || all;
    c.filled_arcs = e == 6 || all;
    c.filled_curves = e == 7 || all;
    c.all_fills = e == 8 || all;
    c.all_hatches = e == 9 || all;
    c.all_borders = e == 10 || all;
    c.texts = e == 11 || all;
    c.dimensions = e == 12 || all;
    c.wall_lines = e == 13;  // not among "allen Objekten"
    return c;
}

}  // namespace

// Entries are added in ascending order, so the combo box lists them as the name table does. Class
// 0 is not among them; fill_classes puts it in front itself.
std::vector<int> selection_replace_classes(ReplaceRow row) {
    const KindsPresent k = selected_kinds();
    std::vector<int> out;
    const auto add = [&out](bool present, int entry) {
        if (present) out.push_back(entry);
    };
    switch (row) {
        case row_pens:
            add(k.lines, 1), add(k.arcs, 2), add(k.curves, 3), add(k.walls, 4);
            // Guide lines are left out of this test, so a selection of guide lines alone gets no
            // pen class, not even the one for all objects.
            add(k.lines || k.arcs || k.curves || k.walls, 5);
            break;
        case row_line_styles:
            add(k.lines, 1), add(k.arcs, 2), add(k.walls, 3);
            add(k.lines || k.arcs || k.walls, 4);
            break;
        case row_colours: {
            // Whether a shape is filled is not looked at here: one selected arc offers both the
            // unfilled class 3 and the filled class 6.
            const bool shapes = k.arcs || k.curves || k.polygons;
            add(k.lines, 1), add(k.guides, 2), add(k.arcs, 3), add(k.curves, 4), add(k.polygons, 5);
            add(k.arcs, 6), add(k.curves, 7), add(shapes, 8), add(shapes, 9), add(shapes, 10);
            add(k.texts, 11), add(k.dimensions, 12), add(k.walls, 13);
            // Wall lines alone do not bring up class 14, in step with colour_categories, where 14
            // leaves them out.
            add(k.lines || k.guides || shapes || k.texts || k.dimensions, 14);
            break;
        }
        case row_heights:
        case row_fonts:
            // The class for both is offered as soon as one of the two kinds is present.
            add(k.texts, 1), add(k.dimensions, 2), add(k.texts || k.dimensions, 3);
            break;
    }
    return out;
}

TEigenschaftendialog::TEigenschaftendialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Eigenschaftendialog");
    setWindowTitle(q("Eigenschaften ersetzen"));
    auto* g = new QGridLayout(this);
    const auto combo = [this](const char* name, bool editable = false) {
        auto* c = new QComboBox(this);
        // The object name is the key by which binding_ is given the widget further down, so the
        // two must stay the same.
        c->setObjectName(name);
        c->setEditable(editable);
        return c;
    };
    const auto check = [this](const char* name, const char* caption) {
        auto* c = new QCheckBox(q(caption), this);
        c->setObjectName(name);
        return c;
    };
    ComboBox1 = combo("ComboBox1"), ComboBox2 = combo("ComboBox2"), ComboBox3 = combo("ComboBox3");
    ComboBox4 = combo("ComboBox4"), ComboBox5 = combo("ComboBox5"), ComboBox6 = combo("ComboBox6");
    ComboBox15 = combo("ComboBox15");
    ComboBox7 = combo("ComboBox7", true), ComboBox8 = combo("ComboBox8", true), ComboBox9 = combo("ComboBox9");
    ComboBox10 = combo("ComboBox10"), ComboBox11 = combo("ComboBox11"), ComboBox12 = combo("ComboBox12");
    CheckBox4 = check("CheckBox4", "Alle"), CheckBox5 = check("CheckBox5", "Alle");
    CheckBox1 = check("CheckBox1", " Alle"), CheckBox2 = check("CheckBox2", " Alle "),
    CheckBox3 = check("CheckBox3", " Alle ");
    Shape1 = new TColourSwatch("Shape1", this, QSize(60, 20));
    Shape2 = new TColourSwatch("Shape2", this, QSize(60, 20));

    struct RowLayout {
        const char* group;
        QWidget *old_value, *all, *new_value, *classes;
    };
    const RowLayout rows[] = {{"Stifte", ComboBox1, CheckBox4, ComboBox2, ComboBox3},
                        {"Linienstile", ComboBox4, CheckBox5, ComboBox5, ComboBox6},
                        {"Farben", Shape1, CheckBox1, Shape2, ComboBox15},
                        {"Schriftgrößen", ComboBox7, CheckBox2, ComboBox8, ComboBox9},
                        {"Schriftarten", ComboBox10, CheckBox3, ComboBox11, ComboBox12}};
    int r = 0;
    for (const RowLayout& row : rows) {
        g->addWidget(new QLabel(q(row.group), this), r, 0);
        g->addWidget(row.old_value, r, 1);
        g->addWidget(row.all, r, 2);
        g->addWidget(new QLabel(q("durch"), this), r, 3);
        g->addWidget(row.new_value, r, 4);
        g->addWidget(new QLabel(q("in"), this), r, 5);
        g->addWidget(row.classes, r, 6);
        ++r;
    }
    const std::pair<QCheckBox*, QWidget*> all_boxes[] = {
        {CheckBox4, ComboBox1}, {CheckBox5, ComboBox4}, {CheckBox2, ComboBox7}, {CheckBox3, ComboBox10}};
    // The init capture is needed because a structured binding cannot be captured by name before
    // C++20.
    for (const auto& [box, old_value] : all_boxes)
        connect(box, &QCheckBox::toggled, this, [old = old_value](bool on) { old->setEnabled(!on); });
    // The limits 0.5 and 25 appear again in BitBtn2Click, which checks both boxes once more.
    for (QComboBox* c : {ComboBox7, ComboBox8})
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, [c] { check_combo_number(c, 0.5, 25); });

    BitBtn2 = new QPushButton(q("&OK"), this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setDefault(true);
    BitBtn3 = new QPushButton(q("A&bbrechen"), this);
    BitBtn3->setObjectName("BitBtn3");
    BitBtn4 = new QPushButton(q("&Hilfe"), this);
    BitBtn4->setObjectName("BitBtn4");
    g->addWidget(BitBtn2, r, 4);
    g->addWidget(BitBtn3, r, 5);
    g->addWidget(BitBtn4, r, 6);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn4, &QPushButton::clicked, this, [] { show_help_topic(542); });

    Row& pens = rows_[row_pens];
    Row& styles = rows_[row_line_styles];
    Row& colours = rows_[row_colours];
    Row& heights = rows_[row_heights];
    Row& fonts = rows_[row_fonts];
    // Ties each widget to the field of rows_ that copy_in and copy_out use for it. Pens and styles
    // go by list index, classes by item data, and heights and fonts by their text, so a typed
    // height that is not in the list still arrives.
    binding_.combo_index("ComboBox1", pens.old_index)
        .check("CheckBox4", pens.all)
        .combo_index("ComboBox2", pens.new_index)
        .combo_data("ComboBox3", pens.object_class)
        .combo_index("ComboBox4", styles.old_index)
        .check("CheckBox5", styles.all)
        .combo_index("ComboBox5", styles.new_index)
        .combo_data("ComboBox6", styles.object_class)
        .colour("Shape1", colours.old_colour)
        .check("CheckBox1", colours.all)
        .colour("Shape2", colours.new_colour)
        .combo_data("ComboBox15", colours.object_class)
        .combo_text("ComboBox7", heights.old_text)
        .check("CheckBox2", heights.all)
        .combo_text("ComboBox8", heights.new_text)
        .combo_data("ComboBox9", heights.object_class)
        .combo_text("ComboBox10", fonts.old_text)
        .check("CheckBox3", fonts.all)
        .combo_text("ComboBox11", fonts.new_text)
        .combo_data("ComboBox12", fonts.object_class);
    // "Alle" keeps what it held when the dialog closed.
    connect(this, &QDialog::finished, this, [this] { binding_.copy_out(); });
}

// The dialog object outlives a single run, so its lists and rows are refreshed on each show event
// and not in the constructor.
void TEigenschaftendialog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TEigenschaftendialog::FormShow() {
    // All lists must be filled before copy_in at the end, which can only choose entries that
    // exist.
    copy_items("ComboBox9", ComboBox1);
    copy_items("ComboBox9", ComboBox2);
    copy_items("ComboBox6", ComboBox4);
    copy_items("ComboBox6", ComboBox5);
    const QStringList families = QFontDatabase::families();
    for (QComboBox* c : {ComboBox10, ComboBox11}) {
        c->clear();
        c->addItems(families);
    }
    for (QComboBox* c : {ComboBox7, ComboBox8}) {
        c->clear();
        // Stored heights are divided by 10000 for display, so 35000 is shown as 3.5 with the
        // decimal sign of the locale.
        for (int64_t h : settings.standard_text_heights) c->addItem(QLocale().toString(double(h) / 10000, 'g', 6));
    }
    fill_classes(ComboBox3, row_pens);
    fill_classes(ComboBox6, row_line_styles);
    fill_classes(ComboBox15, row_colours);
    fill_classes(ComboBox9, row_heights);
    fill_classes(ComboBox12, row_fonts);

    // Each showing starts from the first entries, the current colours and
    // the default height, with no class chosen; "Alle" stays as it was.
    for (Row& r : rows_) {
        r.old_index = r.new_index = 0;
        r.object_class = 0;
    }
    rows_[row_colours].old_colour = state.attributes.current_colour;
    rows_[row_colours].new_colour = state.attributes.secondary_colour;
    // Formatted exactly like the list entries above, so that a default height that is among them
    // gives the same text.
    const std::string height = from_qstring(QLocale().toString(double(settings.default_text_height) / 10000, 'g', 6));
    rows_[row_heights].old_text = rows_[row_heights].new_text = height;
    // The first element of an empty list must not be read, so a system without font families gets
    // an empty text.
    const std::string font = families.isEmpty() ? std::string() : from_qstring(families.front());
    rows_[row_fonts].old_text = rows_[row_fonts].new_text = font;
    // Comes last, since it shows what was set above; the "all" fields go in with the values last
    // copied out.
    binding_.copy_in();
}

bool TEigenschaftendialog::BitBtn2Click() {
    check_combo_number(ComboBox7, 0.5, 25);
    check_combo_number(ComboBox8, 0.5, 25);
    binding_.copy_out();
    // A negative class counts as 0, so the row is skipped.
    const auto chosen_class = [this](ReplaceRow row) { return std::max(0, rows_[row].object_class); };
    const int pens = chosen_class(row_pens), styles = chosen_class(row_line_styles),
              colours = chosen_class(row_colours), heights = chosen_class(row_heights),
              fonts = chosen_class(row_fonts);
    // True when at least one row has a class. This is also the return value, so it tells that a
    // replacement was run, not that an object changed.
    const bool any = pens || styles || colours || heights || fonts;
    if (any) {
        // The one undo step of the whole replacement; none when nothing matched.
        AttributeEditBatch batch(AttributeEditBatch::edits_only);
        const Row& p = rows_[row_pens];
        const Row& s = rows_[row_line_styles];
        const Row& c = rows_[row_colours];
        const Row& h = rows_[row_heights];
        const Row& f = rows_[row_fonts];
        // The index is raised to at least 0 before the cast, because -1 for an empty choice would
        // turn into 255 as uint8_t.
        if (pens)
            replace_pen_in_selection(uint8_t(std::max(0, p.old_index)), uint8_t(std::max(0, p.new_index)),
                                     pen_categories(pens, true), p.all);
        // Line styles count from 1 and list entries from 0, so index 2 stands for style 3. An
        // index of -1 becomes 0.
        if (styles)
            replace_line_style_in_selection(int8_t(s.old_index + 1), int8_t(s.new_index + 1),
                                            pen_categories(styles, false), s.all);
        if (colours) replace_colours_in_selection(c.old_colour, c.new_colour, colour_categories(colours), c.all);
        // Class 1 is texts, 2 dimensions and 3 both, so "1 or 3" is the flag for texts and ">= 2"
        // the one for dimensions. This call takes texts before dimensions and the font call below
        // takes them the other way round; as all are bool, a swap would compile unnoticed.
        if (heights)
            replace_text_height_in_selection(h.all, heights == 1 || heights == 3, number_of(h.old_text),
                                             number_of(h.new_text), heights >= 2);
        if (fonts) replace_font_in_selection(f.old_text, f.new_text, fonts >= 2, fonts == 1 || fonts == 3, f.all);
    }
    // The batch ended with the block above, so deselecting and redrawing happen after it. The
    // selection may go only now, because the replacements work on it.
    if (any) {
        deselect_all();
        if (Fenster) Fenster->Figurzeichnen();
    }
    // Closes the dialog even when no class was chosen. It also emits finished, whose handler
    // copies the widgets into rows_ once more.
    accept();
    return any;
}

void show_replace_properties_dialog() {
    // Fenster owns the dialog as its parent, and the QPointer turns null when the dialog is
    // deleted with it, so the next call makes a new one. Keeping one dialog between calls is what
    // lets the "all" boxes hold their state.
    static QPointer<TEigenschaftendialog> dialog;
    if (!dialog && Fenster) dialog = new TEigenschaftendialog(Fenster);
    if (dialog) dialog->exec();
}

}  // namespace zk
