#pragma once
// The clipboard as the program reads and fills it, and a change count that
// lets a caller keep what it read until the clipboard changes. Under the
// offscreen platform of the tests the clipboard belongs to the process, so
// tests fill it through the same calls the program uses, as another program
// would fill it.
//
//   clipboard_has_text, clipboard_has_picture_or   what it holds
//   set_clipboard_text, set_clipboard_data, clear_clipboard
//   clipboard_generation                            changes with every change of the content
//   set_clipboard_change_listener                   told of every change as it happens

#include <cstdint>
#include <functional>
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

// Called after every change of the content, by this program or another, as
// the change arrives: what the commands offer follows the clipboard before
// the next key press instead of at the next pass of a timer. One listener;
// an empty function removes it.
void set_clipboard_change_listener(std::function<void()> listener);

}  // namespace zk
