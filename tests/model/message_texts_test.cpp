/*
 * Checks the German texts of the program, both as fields of system_texts filled by
 * load_message_texts and as single entries fetched by number. Leading and trailing blanks matter,
 * because several texts are fragments that callers join round a number or another text.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/settings/message_texts.h"

namespace zk {
namespace {

TEST(MessageTexts, LoadedTextsKeepTheirBlanks) {
    // Emptied first, so that every text compared below must come from the load and not from an
    // earlier one.
    system_texts = SystemTexts{};
    load_message_texts();
    EXPECT_EQ(system_texts.progress_open_drawing, "  Zeichnung öffnen... ");
    EXPECT_EQ(system_texts.msg_print_pages_end, " Seiten drucken. Wollen Sie das wirklich?");
    EXPECT_EQ(system_texts.progress_multi_copy_linear, "  Mehrfachkopie Linear");
    EXPECT_EQ(system_texts.progress_convert_bitmap, " Bitmap umwandeln");
    EXPECT_EQ(system_texts.text_layer_prefix, "Ebene ");
    EXPECT_EQ(system_texts.label_start_angle, "Anfangswinkel: ");
    EXPECT_EQ(system_texts.caption_new_drawing, "Zelkora - <Neue Zeichnung>");
    EXPECT_EQ(system_texts.msg_bitmap_memory,
              "Der Speicher reicht nicht zum Durchführen dieser Funktion. Bitte versuchen Sie es mit einer "
              "kleineren Bitmapgröße.");
    EXPECT_EQ(system_texts.msg_invalid_palette, "Die gewählte Datei ist keine gültige Farbpalette.");
    // Only its presence is checked, so its wording may change without touching this test.
    EXPECT_FALSE(system_texts.text_status_notice.empty());

    // The number brings no blanks of its own: the start text has to end with one and the end text
    // has to begin with one.
    const std::string question = system_texts.msg_print_pages_start + "12" + system_texts.msg_print_pages_end;
    EXPECT_EQ(question, "Zelkora wird jetzt 12 Seiten drucken. Wollen Sie das wirklich?");
    const std::string delete_question = system_texts.msg_delete_question_start + system_texts.msg_current_layer +
                                        system_texts.msg_delete_question_end;
    EXPECT_EQ(delete_question, "Wollen Sie die aktuelle Ebene wirklich löschen?");
}

TEST(MessageTexts, StringTableByNumber) {
    EXPECT_EQ(load_string(60059), "Zelkora");
    EXPECT_EQ(load_string(60107), "Die Schraffur.ini ist nicht kompatibel zu diesem Programm.");
    EXPECT_EQ(load_string(60108), "Bitte durch die richtige Datei ersetzen.");
    // Entries the program never reads, and numbers that are none, load empty.
    EXPECT_EQ(load_string(60002), "");
    EXPECT_EQ(load_string(-1), "");
}

}  // namespace
}  // namespace zk
