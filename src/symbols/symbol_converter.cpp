/*
 * Converts symbol files to ".ZKS" by sending each one through the program's global drawing store,
 * and provides the dialog that does this for a folder. Button1Click goes through source_files,
 * names each target with converted_name and hands both paths to convert_symbol_file, which works
 * inside a ScratchDrawing so that the open drawing returns afterwards. The folders and choices
 * live in variables outside the dialog and binding_ carries them to and from the widgets, so a
 * changed choice must be copied out before konvertercheck or a button handler reads it. Packing
 * and unpacking a catalogue archive use the same source folder.
 */
#include "symbols/symbol_converter.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "files/drawing_writer.h"
#include "model/edits/transform_edits.h"
#include "model/edits/undo.h"
#include "model/selection/extents.h"
#include "model/selection/selection.h"
#include "model/state/state.h"
#include "model/store/fresh_start.h"
#include "model/store/groups.h"
#include "model/store/object_store.h"
#include "platform/codepage.h"
#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/message.h"
#include "symbols/catalogue_archive.h"
#include "symbols/symbol_file.h"

namespace zk {

namespace {

// The open drawing and the state a conversion touches, put back however it ends.
class ScratchDrawing {
public:
    // The store is moved while the state parts are copied, so this object alone holds the open
    // drawing's objects until the destructor runs.
    ScratchDrawing()
        : store_(std::move(store)),
          document_(state.document),
          selection_(state.selection),
          attributes_(state.attributes),
          tool_(state.tool) {
        // The moved-from store has no dependable content and must be set up anew before anything
        // is inserted. All parts are saved by now, so changes made to them from here on are undone
        // at the end.
        restore_fresh_store();
        begin_undo_step();
    }
    ~ScratchDrawing() {
        store = std::move(store_);
        // Comes after the store is back, so that the notice concerns the open drawing and not the
        // scratch one.
        note_geometry_changed();
        state.document = document_;
        state.selection = selection_;
        state.attributes = attributes_;
        state.tool = tool_;
    }
    // A copy would restore a second time, from a store already moved out.
    ScratchDrawing(const ScratchDrawing&) = delete;
    ScratchDrawing& operator=(const ScratchDrawing&) = delete;

private:
    ObjectStore store_;
    DocumentPart document_;
    SelectionPart selection_;
    AttributesPart attributes_;
    ToolPart tool_;
};

// Changes ASCII letters only; bytes of umlauts and other characters stay as they are.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

// Cuts four characters without looking at them: "tuer.sy2" becomes "tuer.ZKS". The names from
// source_files always end in a dot and three letters; a name shorter than four characters gives
// just ".ZKS".
std::string converted_name(const std::string& file_name) {
    return (file_name.size() >= 4 ? file_name.substr(0, file_name.size() - 4) : std::string()) + ".ZKS";
}

// The result reports the writing alone, with its cause in error. The global store and state are
// swapped for the duration, so nothing called from here may expect the open drawing.
bool convert_symbol_file(const std::string& source, const std::string& target, int* error) {
    ScratchDrawing scratch;
    // A source that cannot be read is written with what was read of it.
    const SymbolReadResult r = insert_symbol_file(source);
    compute_selection_extents();
    const double s = current_symbol_scale();
    // Brings the symbol from its own scale to the current one: read at 50 with a current scale of
    // 100, it shrinks by 0.5. The test for s > 0 guards the division, and the extents are taken
    // again because scaling changes them.
    if (s > 0 && s != r.scale) {
        scale_selection(r.scale / s, r.scale / s);
        compute_selection_extents();
    }
    const size_t slash = target.find_last_of('/');
    // The name must be set before grouping. "/ziel/tuer.ZKS" gives "TUER.ZKS"; a target without a
    // slash is used whole.
    state.attributes.next_group_name = upper(slash == std::string::npos ? target : target.substr(slash + 1));
    if (anything_selected()) group_selection();
    // A source that held nothing readable still gives a (empty) symbol file.
    const std::string bytes = symbol_bytes_of_selection(s, true);
    return write_file_atomically(target, bytes, error);
}

// ---- the dialog -------------------------------------------------------------------------

TSymbolkonverterdialog::TSymbolkonverterdialog(QWidget* parent) : QDialog(parent) {
    // The object names of the edits and radio buttons are the keys binding_ is given below, so
    // both places must change together.
    setObjectName("Symbolkonverterdialog");
    setWindowTitle("Symbolkonverter");
    auto* layout = new QGridLayout(this);
    auto* format = new QGroupBox("Quellformat", this);
    format->setObjectName("RadioGroup1");
    auto* fl = new QVBoxLayout(format);
    sy2_button = new QRadioButton("SY2-Dateien", format);
    sy2_button->setObjectName("RadioGroup1_0");
    det_button = new QRadioButton("DET-Dateien", format);
    det_button->setObjectName("RadioGroup1_1");
    sy2_button->setChecked(true);
    fl->addWidget(sy2_button);
    fl->addWidget(det_button);
    layout->addWidget(format, 0, 0, 2, 1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    // Folders are entered through Button2Click and Button3Click only, so no typed text has to be
    // copied out.
    Edit1->setReadOnly(true);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit2->setReadOnly(true);
    Button2 = new QPushButton("Ändern...", this);
    Button2->setObjectName("Button2");
    Button3 = new QPushButton("Ändern...", this);
    Button3->setObjectName("Button3");
    layout->addWidget(Edit1, 0, 1);
    layout->addWidget(Button2, 0, 2);
    layout->addWidget(Edit2, 1, 1);
    layout->addWidget(Button3, 1, 2);
    auto* status = new QGroupBox("Status", this);
    status->setObjectName("GroupBox1");
    auto* sl = new QHBoxLayout(status);
    Label1 = new QLabel(status);
    Label1->setObjectName("Label1");
    auto* label3 = new QLabel("wird konvertiert nach:", status);
    label3->setObjectName("Label3");
    Label2 = new QLabel(status);
    Label2->setObjectName("Label2");
    sl->addWidget(Label1);
    sl->addWidget(label3);
    sl->addWidget(Label2);
    layout->addWidget(status, 2, 0, 1, 3);
    Button1 = new QPushButton("Konvertieren", this);
    Button1->setObjectName("Button1");
    QFont bold = Button1->font();
    bold.setBold(true);
    Button1->setFont(bold);
    Button1->setEnabled(false);
    Button4 = new QPushButton("Schließen", this);
    Button4->setObjectName("Button4");
    layout->addWidget(Button1, 3, 1);
    layout->addWidget(Button4, 3, 2);
    auto* archive = new QGroupBox("Quellformat", this);
    archive->setObjectName("Radiogroup2");
    auto* al = new QHBoxLayout(archive);
    symbols_button = new QRadioButton("Symbole", archive);
    symbols_button->setObjectName("Radiogroup2_0");
    textures_button = new QRadioButton("Texturen", archive);
    textures_button->setObjectName("Radiogroup2_1");
    symbols_button->setChecked(true);
    al->addWidget(symbols_button);
    al->addWidget(textures_button);
    Button5 = new QPushButton("Einpacken", archive);
    Button5->setObjectName("Button5");
    Button6 = new QPushButton("Auspacken", archive);
    Button6->setObjectName("Button6");
    al->addWidget(Button5);
    al->addWidget(Button6);
    layout->addWidget(archive, 4, 0, 1, 3);

    // The folders first: a button toggled while the choices are copied in
    // copies out fields that already hold their values.
    binding_.text("Edit1", converter_source_folder)
        .text("Edit2", converter_target_folder)
        .radio_group({"RadioGroup1_0", "RadioGroup1_1"}, source_format)
        .radio_group({"Radiogroup2_0", "Radiogroup2_1"}, archive_kind);
    binding_.copy_in();
    // The two buttons exclude each other, so this one toggles whichever is clicked. The copy out
    // comes first because konvertercheck lists files by source_format.
    connect(sy2_button, &QRadioButton::toggled, this, [this] {
        binding_.copy_out();
        konvertercheck();
    });
    connect(symbols_button, &QRadioButton::toggled, this, [this] { binding_.copy_out(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
}

// Gives bare file names, sorted and without subfolders. The empty folder is caught first, since
// QDir would take it as the current directory.
std::vector<std::string> TSymbolkonverterdialog::source_files() const {
    std::vector<std::string> files;
    if (converter_source_folder.empty()) return files;
    const QDir dir(to_qstring(converter_source_folder));
    const QString ext = source_format == 0 ? ".sy2" : ".det";
    for (const QString& n : dir.entryList(QDir::Files, QDir::Name))
        if (n.endsWith(ext, Qt::CaseInsensitive)) files.push_back(from_qstring(n));
    return files;
}

// Reads the folder afresh on each call, so the button reflects the files present at that moment.
void TSymbolkonverterdialog::konvertercheck() {
    Button1->setEnabled(!converter_source_folder.empty() && !converter_target_folder.empty() &&
                        !source_files().empty());
}

void TSymbolkonverterdialog::Button2Click() {
    const std::string folder = ask_file_name(FileDialogKind::Folder, "Quellverzeichnis für Symbolkonvertierung auswählen",
                                             converter_source_folder, "");
    // An empty answer keeps the previous folder. Otherwise the variable is set first and copy_in
    // then shows it in the edit.
    if (!folder.empty()) {
        converter_source_folder = folder;
        binding_.copy_in();
    }
    konvertercheck();
}

void TSymbolkonverterdialog::Button3Click() {
    const std::string folder = ask_file_name(FileDialogKind::Folder, "Zielverzeichnis für Symbolkonvertierung auswählen",
                                             converter_target_folder, "");
    if (!folder.empty()) {
        converter_target_folder = folder;
        binding_.copy_in();
    }
    konvertercheck();
}

void TSymbolkonverterdialog::Button1Click() {
    // The list is made once before the loop, so files appearing during the run are not picked up.
    for (const std::string& name : source_files()) {
        const std::string target_name = converted_name(name);
        Label1->setText(to_qstring(name));
        Label2->setText(to_qstring(target_name));
        // The loop holds up the event loop; without this the labels would not show the current
        // file.
        QApplication::processEvents();
        const std::string target = converter_target_folder + "/" + target_name;
        int error = 0;
        if (!convert_symbol_file(converter_source_folder + "/" + name, target, &error)) {
            show_message(with_write_cause("Die Symboldatei kann nicht geschrieben werden:\r" + target, target, error));
            // The first failed write ends the run; targets already written remain.
            return;
        }
    }
}

void TSymbolkonverterdialog::Button5Click() {
    const int kind = archive_kind;
    Label2->setText(to_qstring(archive_name(kind)));
    const ArchiveResult r = pack_catalogue(kind, converter_source_folder);
    if (!r.ok) show_message(r.message);
}

void TSymbolkonverterdialog::Button6Click() {
    const ArchiveResult r = auspacken(archive_kind, converter_source_folder);
    // Unlike packing, which speaks only on failure, unpacking may also have something to say after
    // success, hence the two kinds of message.
    if (!r.message.empty()) show_message(r.message, r.ok ? MessageKind::Information : MessageKind::Warning);
}

}  // namespace zk
