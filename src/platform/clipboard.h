#pragma once
// The clipboard as the program reads and fills it, and a change count that
// lets a caller keep what it read until the clipboard changes. Under the
// offscreen platform of the tests the clipboard belongs to the process, so
// tests fill it through the same calls the program uses.
//
//   clipboard_has_text, clipboard_has_picture_or   what it holds
//   set_clipboard_text, set_clipboard_data, clear_clipboard
//   clipboard_generation                            changes with every change of the content

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class QMimeData;

namespace zk {

bool clipboard_has_text();
// A picture, or data in a format whose name contains one of `formats`.
bool clipboard_has_picture_or(std::initializer_list<std::string_view> formats);

void set_clipboard_text(const std::string& text);
// Takes the data over.
void set_clipboard_data(QMimeData* data);
void clear_clipboard();

uint64_t clipboard_generation();

}  // namespace zk
