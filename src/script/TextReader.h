#pragma once
// Reads words and lines from the in-memory script text. Nothing is
// allocated: words and lines are views into the text, cut to a maximum
// length (the rest of a cut word is skipped; the rest of a cut line is left
// for the next line read).

#include <cstddef>
#include <string_view>

class TextReader {
 public:
  TextReader() = default;
  explicit TextReader(std::string_view text) : text_(text) {}

  // Skips white space, then takes the word; empty at the end of the text.
  std::string_view readWord(size_t maxLength);
  // Takes the characters up to the next line feed (consumed, not returned),
  // at most maxLength of them.
  std::string_view readRestOfLine(size_t maxLength);

  size_t position() const { return position_; }
  void setPosition(size_t position) { position_ = position < text_.size() ? position : text_.size(); }
  bool atEnd() const { return position_ >= text_.size(); }

  static bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

// Where an offset into a text stands, line and column from 1 (an offset
// past the end stands at the end), for messages that point at the text.
struct TextPlace {
  int line = 1;
  int column = 1;
};
TextPlace placeOf(std::string_view text, size_t offset);

// Word after word within one line.
class LineWords {
 public:
  explicit LineWords(std::string_view line) : reader_(line) {}
  std::string_view next(size_t maxLength) { return reader_.readWord(maxLength); }

 private:
  TextReader reader_;
};
