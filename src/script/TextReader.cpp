/*
 * Moves one cursor through a text view for words and line rests alike, so both reads can be mixed;
 * placeOf turns an offset into line and column.
 */
#include "script/TextReader.h"

std::string_view TextReader::readWord(size_t maxLength) {
  while (position_ < text_.size() && isWhite(text_[position_])) ++position_;
  const size_t begin = position_;
  while (position_ < text_.size() && !isWhite(text_[position_])) ++position_;
  const size_t length = position_ - begin;
  return text_.substr(begin, length < maxLength ? length : maxLength);
}

std::string_view TextReader::readRestOfLine(size_t maxLength) {
  const size_t begin = position_;
  while (position_ < text_.size() && position_ - begin < maxLength && text_[position_] != '\n') ++position_;
  const std::string_view line = text_.substr(begin, position_ - begin);
  // A line of exactly maxLength characters also has its line feed consumed, so no empty line
  // follows it.
  if (position_ < text_.size() && text_[position_] == '\n') ++position_;
  return line;
}

TextPlace placeOf(std::string_view text, size_t offset) {
  const size_t at = offset < text.size() ? offset : text.size();
  TextPlace place;
  size_t lineStart = 0;
  for (size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++place.line;
      lineStart = i + 1;
    }
  }
  place.column = static_cast<int>(at - lineStart) + 1;
  return place;
}
