#pragma once
// How the engine reads numbers from parameter texts and settings, written
// once. Fields are read one after another from the front of a text, each
// the way the C library's "%d", "%f", "%lf" or "%Ns" reads it (leading white
// space skipped, an out-of-range integer as the library stores it), and
// reading stops at the first field that cannot be read: what every box,
// function, surface description and Engine.ini lookup has always done.
// Words already cut from a text (the 3D object's fields) are read with
// readSaturatedInt.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class NumberFields {
 public:
  // Reads from `text` (kept, not copied) beginning at offset `from`.
  explicit NumberFields(const std::string& text, size_t from = 0);

  // The next field into `value`; false, with `value` untouched, when it
  // cannot be read, and from then on every read fails.
  bool read(int32_t& value);
  bool read(float& value);
  bool read(double& value);
  // The next word, at most `maxLength` characters, into `buffer` (which
  // holds maxLength + 1), like "%Ns".
  bool readWord(char* buffer, int maxLength);

  // Fields read, or -1 when the text held nothing but white space where the
  // first field should stand (the library's EOF).
  int count() const { return count_; }
  // Where the next field would begin (past the fields read).
  size_t position() const { return at_; }

 private:
  template <class T>
  bool readField(const char* format, T* value);
  template <class T>
  bool readNumber(const char* format, T& value);

  const std::string& text_;
  size_t at_;
  int count_ = 0;
  bool stopped_ = false;
};

// Reads `fields` in order from the front of `text`; returns count().
template <class... T>
int readNumbers(const std::string& text, T&... fields) {
  NumberFields reader(text);
  (reader.read(fields) && ...);
  return reader.count();
}

// A decimal integer at the start of a word: optional sign, then digits;
// false when there are no digits. Out-of-range values saturate.
bool readSaturatedInt(std::string_view word, int32_t& value);

// One numeric field of a parameter text, as the checker names it.
struct NumberField {
  std::string_view name;
  char conversion;        // 'd' or 'f'
  std::string_view used;  // its value when left unread, as the guide gives it
};

// For a checker: `read` (a count as above) of `fields` were read from
// `params`. A field left out or unreadable keeps its initial value, and the
// fields after an unreadable one are not read: a warning names them and the
// values used instead (the engine draws what those values draw). Playing a
// demo says nothing.
void noteNumbersRead(const std::string& params, int read, std::initializer_list<NumberField> fields);
